/*
 * Checks how yearly values get into a graph's lines, out to a script and onto the screen as labels
 * and points. The fixture replaces the global scenario information with its own, read from text,
 * because AddNationLines takes its nations from there. Lines have to be added before a graph is
 * read, since reading fills existing lines and creates none. The drawing tests need no screen:
 * they call the scale and point calculations directly.
 */
#include "core/ScriptTree.h"
#include "country/CountryTagTable.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "report/Graph.h"

#include "ReportWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct GraphReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns the reader's fatal error into an exception that EXPECT_THROW can recognise by type.
void ThrowGraphReadFailure(const std::string& report) { throw GraphReadFailure(report); }

// The report's world with the two countries offered as the scenario's nations, and a third
// nation that does not exist.
class GraphTest : public CReportWorld {
protected:
    GraphTest() {
        CScriptReader::SetFailHandler(ThrowGraphReadFailure);
        m_savedInformation = g_scenarioInformation;
        g_scenarioInformation = &m_information;
        CScriptReader reader;
        // The text closes one brace more than it opens, because Read starts inside a block whose
        // opening brace is already consumed. The same holds for the texts given to ReadGraph.
        reader.OpenText(Tag(kPlayerCountry) + " = { } " + Tag(kOtherCountry) + " = { } " + Tag(kGoneCountry) + " = { } }",
                        "header.txt");
        m_information.Read(reader);
    }
    ~GraphTest() override {
        // The global must stop pointing at m_information before that member is destroyed, which
        // happens right after this body.
        g_scenarioInformation = m_savedInformation;
        CScriptReader::SetFailHandler(nullptr);
    }

    static constexpr int kGoneCountry = 3;
    static std::string Tag(int id) { return CountryTagFromId(id); }

    // The values a line holds after its 301 starting zeros.
    static std::vector<float> ReadValues(const CVQLine& line) {
        return {line.GetValues().begin() + CVQLine::kStartValues, line.GetValues().end()};
    }

    static void ReadGraph(CVQGraph& graph, const std::string& text) {
        CScriptReader reader;
        reader.OpenText(text, "save.vqg");
        graph.Read(&reader);
    }

    CVQScenarioInformation m_information;
    CVQScenarioInformation* m_savedInformation = nullptr;
};

TEST_F(GraphTest, ACountryGraphHasATickedLineForEachExistingNation) {
    CVQMajorCountryGraph graph;
    graph.AddNationLines();
    ASSERT_EQ(graph.GetLines().size(), 2u);
    EXPECT_EQ(graph.GetLines()[0]->GetName(), Tag(kPlayerCountry));
    EXPECT_EQ(graph.GetLines()[1]->GetName(), Tag(kOtherCountry));
    for (const auto& line : graph.GetLines()) {
        EXPECT_TRUE(line->IsTicked());
        EXPECT_EQ(line->GetValues(), std::vector<float>(CVQLine::kStartValues, 0.0f));
    }
    EXPECT_EQ(graph.GetLines()[1]->GetCountryId(), kOtherCountry);
}

TEST_F(GraphTest, ReadValuesAreHeldBetweenZeroAndAMillionAndGoToTheLineOfTheirTag) {
    CVQMajorCountryGraph graph;
    // Six items give four values: the comma and the x are skipped, -3 is raised to 0 and 2000000
    // is cut to 1000000.
    graph.AddNationLines();
    // A known tag without a line is read and dropped; an unknown tag is fatal.
    ReadGraph(graph, Tag(kPlayerCountry) + " = { 5 , -3 2000000 x 7.5 } " + Tag(kGoneCountry) + " = { 9 } }");
    EXPECT_EQ(ReadValues(*graph.GetLines()[0]), (std::vector<float>{5.0f, 0.0f, 1000000.0f, 7.5f}));
    EXPECT_FLOAT_EQ(graph.GetLines()[0]->GetLargest(), 1000000.0f);
    EXPECT_TRUE(ReadValues(*graph.GetLines()[1]).empty());
    EXPECT_EQ(graph.GetLines().size(), 2u);

    EXPECT_THROW(ReadGraph(graph, "XYZZY = { 1 } }"), GraphReadFailure);
}

TEST_F(GraphTest, AYearAddsAZeroToEveryNationAndARenamedCountryTakesItsLine) {
    CVQMajorCountryGraph graph;
    graph.AddNationLines();
    graph.AddYear();
    for (const auto& line : graph.GetLines())
        EXPECT_EQ(line->GetValues().size(), static_cast<size_t>(CVQLine::kStartValues + 1));

    // The new country comes first and the old one second: the line of kOtherCountry takes the tag
    // of kGoneCountry and keeps its position.
    graph.RenameLine(kGoneCountry, kOtherCountry);
    EXPECT_EQ(graph.GetLines()[1]->GetName(), Tag(kGoneCountry));
    graph.RenameLine(kOtherCountry, 100);  // no line of that country: nothing
    EXPECT_EQ(graph.GetLines()[1]->GetName(), Tag(kGoneCountry));
}

TEST_F(GraphTest, AGraphIsWrittenAsOneListOfValuesPerLine) {
    CVQGraph graph;
    auto line = std::make_unique<CVQLine>("GER", 0, 0);
    line->AddValue(2.5f);
    graph.AddLine(std::move(line));
    CLSList* list = graph.ToScript();
    ASSERT_EQ(list->GetCount(), 1);
    auto* pair = dynamic_cast<CLSymbol*>(list->GetHead());
    ASSERT_NE(pair, nullptr);
    EXPECT_STREQ(pair->GetText(), "GER");
    auto* values = dynamic_cast<CLSList*>(pair->GetValue());
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->GetCount(), CVQLine::kStartValues + 1);
    EXPECT_FLOAT_EQ(values->GetTailNode()->value->GetFloat(), 2.5f);
    // The caller owns the list from ToScript and has to release it; pair and values point into it
    // and must not be used afterwards.
    CLScript::Release(list);
}

// The five labels are the largest value times 5/5 down to 1/5, cut to whole numbers. For 3 that is
// 3, 2.4, 1.8, 1.2 and 0.6, so 3, 2, 1, 1, 0, and the second 1 is left blank.
TEST_F(GraphTest, ValueLabelsLeaveOutRepeatsAndAGraphOfZerosShowsOneZero) {
    struct Case {
        float largest;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {0.0f, {"0", "", "", "", ""}},
        {10.0f, {"10", "8", "6", "4", "2"}},
        {3.0f, {"3", "2", "1", "", "0"}},
    };
    CVQGraph graph;
    for (const Case& c : cases) EXPECT_EQ(graph.ValueLabels(c.largest), c.labels) << c.largest;
}

TEST_F(GraphTest, LinesSpanThePlotAndAGraphOfZerosLiesOnItsBaseLine) {
    CVQLine line("GER", 0, 0);
    line.origin = CPoint(105, 400);
    line.AddValue(100.0f);
    // No scale without a largest value: every point just above the base line.
    EXPECT_FLOAT_EQ(CVQGraph::Scale(447, 0.0f), 0.0f);
    for (const CPoint& point : CVQGraph::Polyline(line, 301, 0.0f)) EXPECT_EQ(point.y, 399);

    // 400 pixels of grid less 47 over a largest value of 100.
    const float scale = CVQGraph::Scale(447, 100.0f);
    // The height of 447 less 47 leaves 400 pixels, and 400 / 100 makes 4 pixels per unit.
    EXPECT_FLOAT_EQ(scale, 4.0f);
    // The step count is one less than the number of points: 301 steps join 302 values. Value 0
    // lands at 399, one pixel above the origin, and value 100 at 400 - 100 * 4 = 0.
    const std::vector<CPoint> points = CVQGraph::Polyline(line, 301, scale);
    ASSERT_EQ(points.size(), 302u);
    EXPECT_EQ(points.front(), CPoint(105, 399));
    EXPECT_EQ(points.back(), CPoint(105 + CVQGraph::kPlotWidth, 0));
    // The last line decides how many steps are drawn; a line of one value draws nothing.
    EXPECT_EQ(CVQGraph::Polyline(line, 2, scale).size(), 3u);
    EXPECT_EQ(CVQGraph::Polyline(line, 2, scale).back().x, 105 + CVQGraph::kPlotWidth);
    EXPECT_TRUE(CVQGraph::Polyline(line, 0, scale).empty());
}

}  // namespace
