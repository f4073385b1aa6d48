#include "app/options.h"

// SEAM: the network fetch of the configuration document is not wired yet. This body
// fetches nothing, so the document stays empty and m_strAddress keeps the -u address,
// which the dialog would then download. The HTTP facility's fetch replaces this file.
void CDownloadOptions::FetchConfiguration(IHttpFacility* /*pHttp*/)
{
}
