/*
 * Wires the download dialog to real platform parts and a headless UI so that a test can run one
 * download end to end in its own process. RunDownload builds every dependency on its stack and
 * parses a command line naming the address and target. The UI's record callback plays the user
 * while DoModal runs. The log and message-box texts are read only after the dialog is destroyed,
 * and the other helpers inspect what a download left on disk.
 */
#include "tests/faults/download_run.h"

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/options.h"
#include "dialog/control_ids.h"
#include "dialog/http_download_dlg.h"
#include "platform/curl/curl_http.h"
#include "platform/curl/curl_url_splitter.h"
#include "platform/posix/posix_target_file.h"
#include "platform/posix/posix_worker_thread.h"
#include "platform/posix/steady_tick_source.h"
#include "platform/shell.h"
#include "platform/trust_check.h"
#include "tests/support/headless_ui.h"

namespace {

// A shell that opens and launches nothing and reports no program folder.
class CNoShell : public IShell
{
public:
    std::unique_ptr<IProcess> OpenFile(const std::string&) override { return nullptr; }
    bool GetProgramFilesFolder(std::string&) override { return false; }
    bool Launch(const std::string&, const std::string&) override { return false; }
};

// Answers false to every check.
class CNeverTrusted : public ITrustCheck
{
public:
    bool IsTrusted(const std::string&, const std::string&) override { return false; }
};

std::string Quoted(const std::string& word)
{
    return "\"" + word + "\"";
}

}  // namespace

DownloadOutcome RunDownload(const std::string& address, const std::string& targetPath, const DownloadScript& script)
{
    // What main does before anything else; libcurl counts its start-ups.
    CCurlGlobal curl;
    CHeadlessUi ui;
    std::unique_ptr<IHttpFacility> http = CreateCurlHttpFacility();
    std::unique_ptr<IUrlSplitter> splitter = CreateCurlUrlSplitter();
    CPosixTargetFileFactory files;
    CPosixWorkerThreadFactory threads;
    CNoShell shell;
    CNeverTrusted trust;
    CSteadyTickSource ticks;
    DownloadDialogPlatform platform{ui, *http, *splitter, files, threads, shell, trust, ticks, "rizuda"};

    CDownloadOptions options("rizuda -u " + Quoted(address) + " -t " + Quoted(targetPath), nullptr);

    DownloadOutcome outcome;
    bool bCancelled = false;
    // Every UI record passes through here. With bCancelOnProgress set, the first entry starting
    // with pos: clicks Cancel, and only once. A timer entry for kFlashTimerId marks completion and
    // clicks the No answer.
    ui.onRecord = [&](CHeadlessUi& self, const std::string& entry) {
        if (script.bCancelOnProgress && !bCancelled && entry.rfind("pos:", 0) == 0)
        {
            bCancelled = true;
            self.Click(IDC_CANCEL);
        }
        // The flash timer starts with the completion view.
        if (entry.rfind("timer:" + std::to_string(kFlashTimerId) + ":", 0) == 0)
        {
            outcome.bCompleted = true;
            self.Click(IDC_ANSWER_NO);
        }
    };
    {
        // The dialog sits in its own scope so that its destruction finishes before the log is
        // taken.
        CHttpDownloadDlg dialog(&options, platform);
        outcome.nResult = dialog.DoModal();
    }
    outcome.log = ui.Log();
    // Strips the messagebox: prefix, leaving each box's text in the order recorded.
    for (const std::string& entry : ui.LogWith("messagebox:"))
        outcome.messageBoxes.push_back(entry.substr(std::string("messagebox:").size()));
    return outcome;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that can't be opened gives an empty list. Skipping . and .. and sorting the names
    // makes results compare regardless of directory order.
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty string, since the stream yields nothing.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FillPattern(std::size_t n)
{
    std::string text;
    text.reserve(n);
    // Byte i is 32 + i mod 95, cycling through the printable ASCII range: byte 0 is a space, byte
    // 94 is '~', and byte 95 starts over at a space.
    for (std::size_t i = 0; i < n; ++i)
        text += static_cast<char>(32 + i % 95);
    return text;
}
