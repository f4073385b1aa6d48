// Progress and rate display: called by the worker after every block. Every text
// comes from a configuration template read at each use.

#include "dialog/http_download_dlg.h"

#include "dialog/control_ids.h"
#include "dialog/text_format.h"
#include "platform/tick_source.h"

namespace
{
// The rate is recomputed only after more than this many milliseconds since the last rate update.
constexpr std::uint32_t kRateIntervalMs = 1000;
}  // namespace

void CHttpDownloadDlg::SetProgressRange(std::uint64_t nLength)
{
    // The length in kilobytes, rounded to the nearest; written so that it can't wrap.
    std::uint64_t nUpper = nLength / 1024 + (nLength % 1024 >= 512 ? 1 : 0);
    // 1536 bytes give 1 plus a round-up, so 2; 1535 bytes give 1.
    m_platform.ui.SetProgressRange(nUpper);
}

void CHttpDownloadDlg::SetProgressPosition(std::uint64_t nTotal)
{
    // Truncated to whole kilobytes: 2047 bytes give 1.
    m_platform.ui.SetProgressPosition(nTotal / 1024);
}

void CHttpDownloadDlg::UpdateProgress(CProgressState& state)
{
    // An announced length of 0 has no percentage.
    if (state.m_bLengthAnnounced && state.m_nLength != 0)
    {
        // Computed in double and truncated: 1 byte of 3 gives 33.
        auto nPercent = static_cast<std::int64_t>(static_cast<double>(state.m_nTotal) * 100.0 /
                                                  static_cast<double>(state.m_nLength));
        // Caption and bar change only when the whole percentage changes, so blocks within the same
        // percentage make no UI call.
        if (nPercent != state.m_nLastPercent)
        {
            ShowPercent(nPercent);
            state.m_nLastPercent = nPercent;
            SetProgressPosition(state.m_nTotal);
        }
    }

    std::uint32_t nTick = m_platform.ticks.GetTickCount();
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
    std::uint32_t nElapsed = nTick - state.m_nLastRateTick;
    if (nElapsed <= kRateIntervalMs)
        return;
    // Bytes per millisecond since the last update: 2048 bytes over 1024 ms give 2.0.
    double dRate = static_cast<double>(state.m_nTotal - state.m_nLastRateBytes) / static_cast<double>(nElapsed);
    ShowRate(dRate);
    state.m_nLastRateTick = nTick;
    state.m_nLastRateBytes = state.m_nTotal;
    // The amount needs an announced length and at least one received byte.
    if (state.m_bLengthAnnounced && state.m_nTotal != 0)
        ShowAmount(state.m_nTotal, state.m_nLength);
}

void CHttpDownloadDlg::ShowPercent(std::int64_t nPercent)
{
    std::string strText;
    // An absent template leaves the text empty, so the caption is set blank.
    GetConfigText("DOWNLOAD_OPTIONS.PROGRESSTEXT", strText);
    ReplaceEvery(strText, "%1", FormatInteger(nPercent));
    ReplaceEvery(strText, "%2", m_strDisplayName);
    m_platform.ui.SetCaption(strText);
}

void CHttpDownloadDlg::ShowRate(double dRate)
{
    std::string strText;
    std::string strNumber;
    // Below 1.0 the rate is scaled by 1024 into the bytes template; 0.5 shows 512, 4.25 shows 4.25
    // and 12.7 shows 13.
    if (dRate < 1.0)
    {
        GetConfigText("DOWNLOAD_OPTIONS.BYTESPERSECOND", strText);
        strNumber = FormatFixed(dRate * 1024.0, 0);
    }
    else
    {
        GetConfigText("DOWNLOAD_OPTIONS.KILOBYTESPERSECOND", strText);
        strNumber = FormatFixed(dRate, dRate < 10.0 ? 2 : 0);
    }
    ReplaceEvery(strText, "%1", strNumber);
    m_platform.ui.SetControlText(IDC_RATE, strText);
}

std::string CHttpDownloadDlg::FormatSize(std::uint64_t nSize)
{
    std::string strText;
    std::string strNumber;
    // 512 shows 512, 1536 shows 1.5 and 3145728 shows 3.00.
    if (nSize < 1024)
    {
        GetConfigText("DOWNLOAD_OPTIONS.BYTES", strText);
        strNumber = FormatInteger(static_cast<std::int64_t>(nSize));
    }
    else if (nSize < 1048576)
    {
        GetConfigText("DOWNLOAD_OPTIONS.KILOBYTES", strText);
        // Multiplying by 0.0009765625 divides exactly by 1024.
        strNumber = FormatFixed(static_cast<double>(nSize) * 0.0009765625, 1);
    }
    else
    {
        GetConfigText("DOWNLOAD_OPTIONS.MEGABYTES", strText);
        strNumber = FormatFixed(static_cast<double>(nSize) * 9.5367431640625e-07, 2);
    }
    ReplaceEvery(strText, "%1", strNumber);
    return strText;
}

void CHttpDownloadDlg::ShowAmount(std::uint64_t nTotal, std::uint64_t nLength)
{
    // Each of the two sizes picks its own unit through FormatSize.
    std::string strReceived = FormatSize(nTotal);
    std::string strTotal = FormatSize(nLength);
    std::string strText;
    GetConfigText("DOWNLOAD_OPTIONS.PROGRESSTEXT", strText);
    ReplaceEvery(strText, "%1", strReceived);
    ReplaceEvery(strText, "%2", strTotal);
    m_platform.ui.SetControlText(IDC_AMOUNT, strText);
}
