#pragma once
// The platform operations the download dialog uses, joined by the program's main
// (or a test) and handed to the dialog at construction. The dialog owns none of them;
// they outlive it.

#include <string>

class IDialogUi;
class IHttpFacility;
class IUrlSplitter;
class ITargetFileFactory;
class IWorkerThreadFactory;
class IShell;
class ITrustCheck;
class ITickSource;

struct DownloadDialogPlatform
{
    IDialogUi& ui;
    IHttpFacility& http;
    IUrlSplitter& urlSplitter;
    ITargetFileFactory& targetFiles;
    IWorkerThreadFactory& threads;
    IShell& shell;
    ITrustCheck& trust;
    ITickSource& ticks;
    // The executable's name without extension: the download's user agent.
    std::string applicationName;
};
