#pragma once
// One complete download through the real dialog logic, the real HTTP facility on
// libcurl, real target files and worker threads, with the headless UI standing in for
// the window and the test playing the user. The shell and the trust check are stand-ins
// that open nothing: fault tests care about the transfer and the files it leaves.

#include <string>
#include <vector>

struct DownloadScript
{
    // Clicks Cancel as soon as the progress bar first moves.
    bool bCancelOnProgress = false;
};

struct DownloadOutcome
{
    int nResult = -1;                       // what DoModal returned
    std::vector<std::string> messageBoxes;  // the texts of the boxes shown, in order
    bool bCompleted = false;                // the completion view was shown
    std::vector<std::string> log;           // the headless UI's whole log
};

// Runs "rizuda -u address -t targetPath" without a configuration document (the address
// is then the download itself) until the dialog ends; at the completion view the test
// answers the second button.
DownloadOutcome RunDownload(const std::string& address, const std::string& targetPath,
                            const DownloadScript& script = {});

// The names of the entries of a folder, sorted; what a download leaves beside its target.
std::vector<std::string> FolderEntries(const std::string& folder);

// A file's whole content; empty when it can't be read.
std::string ReadWholeFile(const std::string& path);

// The body the test server sends for "body_fill": n.
std::string FillPattern(std::size_t n);
