#pragma once
// Dialog template 101: the download dialog's window and controls.

#include "platform/ui.h"

const UiDialogTemplate& DownloadDialogTemplate();
