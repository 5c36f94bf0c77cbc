/*
 * Builds the report's pages from a fixed table that pairs each page class with the text key of its
 * title and a list height. A caller passes an index; MakeReportPage finds the row, looks up the
 * title and calls the row's factory, which returns the page as a CVQPage owned by the caller.
 */
#include "report/PageBook.h"

#include "core/Text.h"
#include "report/Page.h"
#include "report/ReportPages.h"

#include <iterator>

namespace {

template <class Page>
std::unique_ptr<CVQPage> MakeTable(const char* title, int listHeight) {
    return std::make_unique<Page>(title, listHeight);
}

// Takes a height only to have the same signature as MakeTable, so that both fit the table; the
// value is ignored, and such rows carry 0.
template <class Page>
std::unique_ptr<CVQPage> MakePlain(const char* title, int) {
    return std::make_unique<Page>(title);
}

// A row's position is its page index, from 0 to 30, so inserting or moving a row shifts the index
// of the pages after it.
constexpr SReportPageRow kPages[] = {
    {MakeTable<CVQEYRCountryVPTable>, "EYR_VPCOUNTRY", 520},
    {MakeTable<CVQEYRVPTable>, "EYR_VPPROVS", 520},
    {MakeTable<CVQEYRProvinceTable>, "EYRPROVINCE", 520},
    {MakeTable<CVQEYRResourceTable>, "EYRRESOURCE", 520},
    {MakeTable<CVQEYRConvoyTable>, "EYRCONVOY", 520},
    {MakeTable<CVQEYRLandValueTable>, "EYRLANDVAL", 540},
    {MakeTable<CVQEYRNavyValueTable>, "EYRNAVYVAL", 540},
    {MakeTable<CVQEYRAirValueTable>, "EYRAIRVAL", 540},
    {MakeTable<CVQEYRArmyStatsTable>, "EYRARMIES_ST", 540},
    {MakeTable<CVQEYRNavyStatsTable>, "EYRFLEETS_ST", 540},
    {MakeTable<CVQEYRAirStatsTable>, "EYRAIR_ST", 540},
    {MakeTable<CVQEYRArmyLeadersTable>, "EYRARMYLEADERS", 540},
    {MakeTable<CVQEYRNavyLeadersTable>, "EYRNAVYLEADERS", 540},
    {MakeTable<CVQEYRAirLeadersTable>, "EYRAIRLEADERS", 540},
    {MakeTable<CVQEYRArmyTable>, "EYRARMIES", 540},
    {MakeTable<CVQEYRNavyTable>, "EYRFLEETS", 540},
    {MakeTable<CVQEYRAirTable>, "EYRAIR", 540},
    {MakePlain<CVQEYRArmsComparison>, "EYRMAINTANCE", 0},
    {MakePlain<CVQEYRArmyCost>, "EYRARMYMAINTANCE", 0},
    {MakePlain<CVQEYRNavalCost>, "EYRNAVYMAINTANCE", 0},
    {MakePlain<CVQEYRAirCost>, "EYRAIRMAINTANCE", 0},
    {MakeTable<CVQEYRCompareArmyTable>, "EYRCOMARMIES", 540},
    {MakeTable<CVQEYRCompareNavyTable>, "EYRCOMNAVIES", 540},
    {MakeTable<CVQEYRCompareAirTable>, "EYRCOMAIR", 540},
    {MakeTable<CVQEYRCompareLosses>, "EYRCOMLOSS", 520},
    {MakeTable<CVQEYRCompareInflictedLosses>, "EYRCOMINFLOSS", 520},
    {MakePlain<CVQEYRCompareLossesChart>, "EYRCOMLOSSCHART", 0},
    {MakeTable<CVQEYRSunkTable>, "EYRSUNKPAGE", 540},
    {MakeTable<CVQEYRLandBattles>, "EYR_LANDBATTLES", 540},
    {MakeTable<CVQEYRNavalBattles>, "EYR_NAVALBATTLES", 540},
    {MakePlain<CVQEYRHistoryPage>, "EYRHISTORY", 0},
};

}  // namespace

// The pointer refers to the constant table and must not be freed. An index below 0 or past the
// last row gives null.
const SReportPageRow* GetReportPageRow(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kPages)) ? &kPages[index] : nullptr;
}

// The title is looked up when the page is built, so the texts must be loaded by then. A bad index
// gives a null page, which the caller has to check.
std::unique_ptr<CVQPage> MakeReportPage(int index) {
    const SReportPageRow* row = GetReportPageRow(index);
    return row ? row->make(g_text.Lookup(row->titleKey), row->listHeight) : nullptr;
}
