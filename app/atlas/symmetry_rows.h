#pragma once
// An atlas by symmetry classes: only each class's smallest rule is run, and
// every member of the class is given its row. A member's rule is the image
// of the smallest one under a rotation or reflection S, so its run from
// S(start) is S(the smallest one's run): the same class, transient, period
// and live shares, the shift moved by S. The row a member is given is that
// run's, from the start transformed by the first S (in the order of
// engine/symmetry.h's kSymmetries) that maps the class's smallest rule onto
// it.
#include <cstdint>
#include <vector>

#include "atlas/run.h"
#include "engine/symmetry.h"

namespace zelca::atlas {

// The smallest rule of each rule's symmetry class, ascending, each once.
std::vector<uint16_t> ClassRepresentatives(const std::vector<uint16_t>& rules);

// The rules whose symmetry class's smallest rule is one of `representatives`
// (ascending), ascending.
std::vector<uint16_t> ClassMembers(const std::vector<uint16_t>& rules, const std::vector<uint16_t>& representatives);

// The first symmetry (kSymmetries' order) that maps rule `from` onto rule
// `to`; false when none does.
bool SymmetryBetween(uint16_t from, uint16_t to, Symmetry* out);

// A member's row from its class's smallest rule's, run on a square universe:
// the member's rule and symmetry fields, the shift moved by the symmetry
// between them.
RuleResult MemberRow(const RuleResult& representative, uint16_t member);

// The rows of `rules` from the results of their classes' smallest rules
// (`representatives` ascending, `results` in their order).
std::vector<RuleResult> MemberRows(const std::vector<uint16_t>& rules, const std::vector<uint16_t>& representatives,
                                   const std::vector<RuleResult>& results);

}  // namespace zelca::atlas
