// The report's book of pages: which page stands at which index, under which title key.
#pragma once

#include <memory>

class CVQPage;

struct SReportPageRow {
    std::unique_ptr<CVQPage> (*make)(const char* title, int listHeight);
    const char* titleKey;
    int listHeight;  // 0 for pages without a list
};

// The page of that index (0 to 30) with its looked-up title; null outside the book.
std::unique_ptr<CVQPage> MakeReportPage(int index);
const SReportPageRow* GetReportPageRow(int index);
