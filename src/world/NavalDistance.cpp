#include "world/NavalDistance.h"

#include "core/ModFolder.h"
#include "platform/DataPath.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

float* g_navalDistance = nullptr;

namespace {

constexpr const char* kTablePath = "map\\navaldist.tbl";
constexpr const char* kTemporaryPath = "map\\navaldist.tbl.tmp";
constexpr size_t kEntries = static_cast<size_t>(kNavalTableSide) * kNavalTableSide;

float& Entry(int a, int b) { return g_navalDistance[static_cast<size_t>(a) * kNavalTableSide + b]; }

bool ReadTable(int seaIndexCount) {
    std::FILE* file = OpenDataFileModFirst(g_modFolder, kTablePath, "rb", nullptr);
    if (!file) return false;
    int32_t stamp = 0;
    const bool whole = std::fread(&stamp, sizeof stamp, 1, file) == 1 &&
                       std::fread(g_navalDistance, sizeof(float), kEntries, file) == kEntries;
    std::fclose(file);
    if (!whole || stamp != seaIndexCount) return false;
    // A damaged table (an entry that is no distance) is built again like a stale one.
    return std::all_of(g_navalDistance, g_navalDistance + kEntries,
                       [](float d) { return std::isfinite(d) && d >= 0.0f; });
}

// The sea graph of the sea path search without a unit: per province the steps its rules allow,
// each with its cost. Neither depends on the goal or on the search, so they are found once.
struct SSeaStep {
    int to;
    float cost;
};

class CSeaGraph {
public:
    explicit CSeaGraph(CVQSeaPath& rules) : m_first(static_cast<size_t>(g_provinceCount) + 1, 0) {
        for (int id = 0; id < g_provinceCount; ++id) {
            CProvince& p = g_provinces[id];
            for (int i = 0; i < p.GetNeighbourCount(); ++i) {
                const SNeighbour& record = p.GetNeighbour(i);
                CProvince* r = GetProvince(record.id);
                // The goal does not enter the sea rules; the province stands in for it.
                if (!r || !rules.CanStep(nullptr, p, p, *r, record)) continue;
                m_steps.push_back({record.id, rules.StepCost(nullptr, p, *r, record)});
            }
            m_first[static_cast<size_t>(id) + 1] = static_cast<int>(m_steps.size());
        }
    }
    const SSeaStep* begin(int id) const { return m_steps.data() + m_first[static_cast<size_t>(id)]; }
    const SSeaStep* end(int id) const { return m_steps.data() + m_first[static_cast<size_t>(id) + 1]; }

private:
    std::vector<int> m_first;
    std::vector<SSeaStep> m_steps;
};

// The sea search's tree from one start: for every province it reached, the cheapest cost by the
// sea path costs and the province it came from. The costs need no goal, so one search per start
// answers every goal. The sea path search for one goal finds the same path unless a province
// improved while waiting in its heap (where it keeps its place) lets the goal come out first by
// a dearer path; the tree always holds the cheapest.
class CSeaSearchTree {
public:
    explicit CSeaSearchTree(int provinceCount)
        : m_cost(static_cast<size_t>(provinceCount)), m_parent(static_cast<size_t>(provinceCount)) {}

    // Cost: a heap entry per improvement, the stale ones skipped, O(E log E) for the sea graph.
    void Search(const CSeaGraph& graph, int start) {
        std::fill(m_parent.begin(), m_parent.end(), kUnreached);
        m_start = start;
        m_cost[start] = 0.0f;
        m_parent[start] = kNoParent;
        using SOpen = std::pair<float, int>;
        std::priority_queue<SOpen, std::vector<SOpen>, std::greater<>> open;
        open.push({0.0f, start});
        while (!open.empty()) {
            const auto [cost, id] = open.top();
            open.pop();
            if (cost != m_cost[id]) continue;
            for (const SSeaStep* step = graph.begin(id); step != graph.end(id); ++step) {
                const float d = cost + step->cost;
                if (std::isnan(d)) continue;
                if (m_parent[step->to] != kUnreached && !(d < m_cost[step->to])) continue;
                m_cost[step->to] = d;
                m_parent[step->to] = id;
                open.push({d, step->to});
            }
        }
    }

    // The provinces after the start up to the goal; empty when the search did not reach it.
    void PathTo(int goal, std::vector<int>& path) const {
        path.clear();
        if (m_parent[goal] == kUnreached) return;
        for (int p = goal; p != m_start; p = m_parent[p]) path.push_back(p);
        std::reverse(path.begin(), path.end());
    }

private:
    static constexpr int kUnreached = -2;
    static constexpr int kNoParent = -1;
    std::vector<float> m_cost;
    std::vector<int> m_parent;
    int m_start = 0;
};

// The sea path from i to j: none where the sea path search would not search, the goal alone for
// a neighbour (as that search answers), else the tree's path (the tree made from i on first need).
void FindSeaPath(CVQSeaPath& rules, const CSeaGraph& graph, CSeaSearchTree& tree, bool& searched, int i, int j,
                 std::vector<int>& path) {
    path.clear();
    CProvince& start = g_provinces[i];
    CProvince& goal = g_provinces[j];
    if (!rules.CanSearch(nullptr, start, goal)) return;
    if (start.FindNeighbour(j)) {
        path.push_back(j);
        return;
    }
    if (!searched) tree.Search(graph, i);
    searched = true;
    tree.PathTo(j, path);
}

// Fills the matrix pair by pair in id order: a pair still 0 takes the sea path and stores the
// running distance at every sea-indexed province on the way, both ways, so later pairs find
// their entries set; the last path through a pair decides its entry.
void Compute(const std::function<void(int)>& progress) {
    std::memset(g_navalDistance, 0, kEntries * sizeof(float));
    CVQSeaPath rules;
    const CSeaGraph graph(rules);
    CSeaSearchTree tree(g_provinceCount);
    std::vector<int> path;
    int shown = -1;
    for (int i = 0; i < g_provinceCount; ++i) {
        const int c = g_provinces[i].seaIndex;
        if (c < 0 || c >= kNavalTableSide) continue;
        if (const int percent = i * 100 / g_provinceCount; progress && percent != shown) progress(shown = percent);
        bool searched = false;
        for (int j = 0; j < g_provinceCount; ++j) {
            const int e = g_provinces[j].seaIndex;
            if (e < 0 || e >= kNavalTableSide || Entry(c, e) != 0.0f) continue;
            FindSeaPath(rules, graph, tree, searched, i, j, path);
            float sum = 0.0f;
            int previous = i;
            for (int p : path) {
                sum += ProvinceDistance(previous, p);
                const int q = g_provinces[p].seaIndex;
                if (q >= 0 && q < kNavalTableSide) Entry(c, q) = Entry(q, c) = sum;
                previous = p;
            }
            Entry(c, e) = Entry(e, c) = sum;
        }
    }
}

void WriteTable(int seaIndexCount) {
    std::FILE* file = OpenDataFile(kTemporaryPath, "wb");
    if (!file) return;
    const int32_t stamp = seaIndexCount;
    bool written = std::fwrite(&stamp, sizeof stamp, 1, file) == 1 &&
                   std::fwrite(g_navalDistance, sizeof(float), kEntries, file) == kEntries;
    written = std::fclose(file) == 0 && written;
    if (!written || !RenameDataFile(kTemporaryPath, kTablePath)) RemoveDataFile(kTemporaryPath);
}

}  // namespace

bool LoadNavalDistances(int seaIndexCount, const std::function<void(int)>& progress) {
    if (!g_navalDistance) g_navalDistance = new float[kEntries];
    if (ReadTable(seaIndexCount)) return true;
    Compute(progress);
    WriteTable(seaIndexCount);
    return false;
}

void FreeNavalDistances() {
    delete[] g_navalDistance;
    g_navalDistance = nullptr;
}

float GetNavalDistance(int from, int to) {
    if (!g_navalDistance || from < 0 || to < 0 || from >= kNavalTableSide || to >= kNavalTableSide) return 0.0f;
    return Entry(from, to);
}

float CProvince::GetNavalDistanceTo(const CProvince& other) const { return GetNavalDistance(seaIndex, other.seaIndex); }
