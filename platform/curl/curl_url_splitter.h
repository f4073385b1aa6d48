#pragma once
// The download address splitter on libcurl's URL API.

#include "platform/url_split.h"

#include <memory>

std::unique_ptr<IUrlSplitter> CreateCurlUrlSplitter();
