#pragma once
// Ids of the download dialog's controls (dialog template 101).

constexpr int IDC_CANCEL = 2;         // Cancel button
constexpr int IDC_BLANK = 1001;       // never written; hidden at completion
constexpr int IDC_STATUS = 1002;      // status text (stays hidden)
constexpr int IDC_PROGRESS = 1003;    // progress bar, in kilobytes
constexpr int IDC_AMOUNT = 1004;      // amount text (stays hidden)
constexpr int IDC_RATE = 1005;        // rate text (stays hidden)
constexpr int IDC_DESCRIPTION = 1006; // description above the bar
constexpr int IDC_DONE_TEXT = 1010;   // completion text
constexpr int IDC_ANSWER_YES = 1011;  // first answer button
constexpr int IDC_ANSWER_NO = 1012;   // second answer button
