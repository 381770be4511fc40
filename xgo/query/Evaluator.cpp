/*
 * Runs a bound query in two stages. It first gathers candidate ids from indexes (equality lookups,
 * or spatial sets built around the selection or around named lists), then tests each candidate
 * against every restriction. When no candidate set can be formed, it scans every object of the
 * query's type and subtype in the order forEachObject gives them. Candidates are de-duplicated,
 * checked against the type, the selection, the list sets and the where tree, then sorted by
 * creation order. Spatial sets around the selection are built lazily and cached for the one run.
 */
#include "xgo/query/Evaluator.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace xgo::query {
namespace {

using IdSet = std::unordered_set<ObjectId>;

// Holds references to the query and the source, plus the selection caches; evaluateQuery makes a
// fresh one for each call.
class Evaluator {
public:
    Evaluator(const Query& query, const QuerySource& source) : query_(query), source_(source) {}

    RunResult run() {
        RunResult result;
        // ok stays false until the end, so every early return reports a failure.
        result.memorize = query_.memorize;

        // Topo restrictions: OnlySelected is tested per object, each named list
        // gives a set of allowed objects.
        bool onlySelected = false;
        std::vector<IdSet> topoSets;
        for (const TopoItem& item : query_.topo) {
            if (item.kind == TopoItem::Kind::OnlySelected) {
                onlySelected = true;
                continue;
            }
            // A list that has since disappeared ends the run with error filled and ok false.
            auto set = topoSet(item, result.error);
            if (!set) return result;
            topoSets.push_back(std::move(*set));
        }

        std::optional<std::vector<ObjectId>> candidates;
        if (query_.where) candidates = plan(*query_.where);
        // A where plan is kept even when a list set is smaller, because every list set is still
        // checked for each candidate below.
        if (!candidates && !topoSets.empty()) {
            // Start from the smallest restriction.
            auto smallest = std::min_element(topoSets.begin(), topoSets.end(),
                                             [](const IdSet& a, const IdSet& b) { return a.size() < b.size(); });
            candidates.emplace(smallest->begin(), smallest->end());
        }
        if (!candidates && onlySelected) candidates = source_.selectedObjects();

        if (!candidates) {
            // This path applies no topo or selection test. It runs only when the query has no topo
            // items at all, because either kind would have produced candidates.
            source_.forEachObject(query_.type, query_.subtype, [&](ObjectId id) {
                if (!query_.where || matches(*query_.where, id)) result.ids.push_back(id);
                return true;
            });
        } else {
            IdSet seen;
            for (ObjectId id : *candidates) {
                // Candidates can repeat, since an Or plan concatenates its children's lists, so
                // each id is tested only once.
                if (!seen.insert(id).second) continue;
                // Selected objects can be of any type, so candidates are filtered to the queried
                // type and subtype here.
                if (!source_.isObjectOf(id, query_.type, query_.subtype)) continue;
                bool allowed = (!onlySelected || source_.isSelected(id)) &&
                               std::all_of(topoSets.begin(), topoSets.end(),
                                           [id](const IdSet& set) { return set.count(id) != 0; });
                if (!allowed) continue;
                if (query_.where && !matches(*query_.where, id)) continue;
                result.ids.push_back(id);
            }
            // Sorts by creation order and breaks ties by id through pair comparison, so the result
            // does not depend on hash or index order.
            std::vector<std::pair<std::uint64_t, ObjectId>> keyed;
            keyed.reserve(result.ids.size());
            for (ObjectId id : result.ids)
                keyed.emplace_back(source_.creationOrder(id), id);
            std::sort(keyed.begin(), keyed.end());
            for (size_t i = 0; i < keyed.size(); ++i)
                result.ids[i] = keyed[i].second;
        }
        result.ok = true;
        return result;
    }

private:
    // The union of the objects related to each list member.
    std::optional<IdSet> topoSet(const TopoItem& item, QueryError& error) {
        IdSet set;
        auto members = source_.namedList(item.listName);
        if (!members) {
            // The list existed at compile time but is gone now.
            error.code = kErrUnknownList;
            error.position = item.position;
            error.message = queryErrorText(kErrUnknownList, item.listName);
            return std::nullopt;
        }
        const auto relation =
            item.kind == TopoItem::Kind::Intersecting ? SpatialRelation::Intersecting : SpatialRelation::IncludedIn;
        for (ObjectId member : *members)
            addSpatial(set, relation, member);
        return set;
    }

    void addSpatial(IdSet& set, SpatialRelation relation, ObjectId other) const {
        // Inserting into a set absorbs objects that relate to several members.
        auto found = relation == SpatialRelation::Intersecting
                         ? source_.intersecting(query_.type, query_.subtype, other)
                         : source_.includedIn(query_.type, query_.subtype, other);
        set.insert(found.begin(), found.end());
    }

    // Objects in a spatial relation with at least one selected object; computed
    // once per run.
    const IdSet& selectionSet(SpatialRelation relation) {
        // The cache is created before it is filled, so an empty selection still yields an empty
        // cached set that is reused.
        auto& cached = relation == SpatialRelation::Intersecting ? intersectingSelection_ : includedInSelection_;
        if (!cached) {
            cached.emplace();
            for (ObjectId selected : source_.selectedObjects())
                addSpatial(*cached, relation, selected);
        }
        return *cached;
    }

    // Candidate objects that include every match of `expr`, from indexes only;
    // nullopt when answering would need a scan.
    std::optional<std::vector<ObjectId>> plan(const Expr& expr) {
        switch (expr.kind) {
            case Expr::Kind::Compare:
                // Only equality is answered from an index; any other operator forces a scan or
                // another plan.
                if (expr.op != CompareOp::Equal) return std::nullopt;
                if (expr.numeric())
                    return source_.findEqualNumber(query_.type, query_.subtype, expr.field, expr.number);
                return source_.findEqualText(query_.type, query_.subtype, expr.field, expr.valueText);
            case Expr::Kind::Position: {
                const IdSet& set = selectionSet(expr.relation);
                return std::vector<ObjectId>(set.begin(), set.end());
            }
            // Each child's candidates include every match of the And, so the smallest planned
            // child wins. Children without a plan are ignored, and an empty candidate list ends
            // the search early because nothing can match.
            case Expr::Kind::And: {
                std::optional<std::vector<ObjectId>> best;
                for (const auto& child : expr.children) {
                    auto candidate = plan(*child);
                    if (candidate && (!best || candidate->size() < best->size())) best = std::move(candidate);
                    if (best && best->empty()) break;
                }
                return best;
            }
            // Every child must have a plan, or matches of an unplanned child would be missed. The
            // lists are concatenated with duplicates kept.
            case Expr::Kind::Or: {
                std::vector<ObjectId> all;
                for (const auto& child : expr.children) {
                    auto candidate = plan(*child);
                    if (!candidate) return std::nullopt;
                    all.insert(all.end(), candidate->begin(), candidate->end());
                }
                return all;
            }
            // A complement cannot be gathered from an index.
            case Expr::Kind::Not:
                return std::nullopt;
        }
        return std::nullopt;
    }

    bool matches(const Expr& expr, ObjectId id) {
        switch (expr.kind) {
            case Expr::Kind::Or:
                // any_of and all_of stop at the first deciding child.
                return std::any_of(expr.children.begin(), expr.children.end(),
                                   [&](const auto& child) { return matches(*child, id); });
            case Expr::Kind::And:
                return std::all_of(expr.children.begin(), expr.children.end(),
                                   [&](const auto& child) { return matches(*child, id); });
            case Expr::Kind::Not:
                return !matches(*expr.children.front(), id);
            case Expr::Kind::Position:
                return selectionSet(expr.relation).count(id) != 0;
            case Expr::Kind::Compare:
                return compare(expr, id);
        }
        return false;
    }

    template <typename T>
    static bool ordered(CompareOp op, const T& a, const T& b) {
        switch (op) {
            case CompareOp::Equal:
                return a == b;
            case CompareOp::NotEqual:
                return a != b;
            case CompareOp::Less:
                return a < b;
            case CompareOp::Greater:
                return a > b;
            case CompareOp::LessEqual:
                return a <= b;
            case CompareOp::GreaterEqual:
                return a >= b;
            // Has never matches here; compare handles it before calling ordered.
            case CompareOp::Has:
                return false;
        }
        return false;
    }

    bool compare(const Expr& expr, ObjectId id) const {
        // A missing numeric value makes every operator false, NotEqual included.
        if (expr.op != CompareOp::Has && expr.numeric()) {
            auto value = source_.readNumber(id, expr.field);
            return value && ordered(expr.op, *value, expr.number);
        }
        // A missing text reads as empty, so it equals "" and Has with an empty value matches every
        // object.
        const std::string text = source_.readText(id, expr.field).value_or(std::string());
        if (expr.op == CompareOp::Has) return text.find(expr.valueText) != std::string::npos;
        // std::string compares bytes as unsigned: code point order for UTF-8.
        return ordered(expr.op, text, expr.valueText);
    }

    const Query& query_;
    const QuerySource& source_;
    std::optional<IdSet> intersectingSelection_;
    std::optional<IdSet> includedInSelection_;
};

}  // namespace

// A fresh Evaluator for each call keeps the selection caches from outliving the run.
RunResult evaluateQuery(const Query& query, const QuerySource& source) {
    return Evaluator(query, source).run();
}

}  // namespace xgo::query
