// The rows of an atlas by symmetry classes.
#include "atlas/symmetry_rows.h"

#include <algorithm>

#include "engine/translation.h"

namespace zelca::atlas {

// Reduces a list of rules to the smallest rule of each symmetry class and expands results for
// those back to the full list. The flag table, read in rising order, gives the representatives
// sorted and without duplicates, whatever the order of the input. ClassMembers and MemberRows
// search them by halving, so that order must be kept.
std::vector<uint16_t> ClassRepresentatives(const std::vector<uint16_t>& rules) {
  std::vector<bool> seen(65536, false);
  for (uint16_t r : rules) seen[SymmetryClass(r)] = true;
  std::vector<uint16_t> out;
  for (unsigned r = 0; r < 65536; ++r)
    if (seen[r]) out.push_back(static_cast<uint16_t>(r));
  return out;
}

std::vector<uint16_t> ClassMembers(const std::vector<uint16_t>& rules, const std::vector<uint16_t>& representatives) {
  std::vector<uint16_t> out;
  for (uint16_t r : rules) {
    if (std::binary_search(representatives.begin(), representatives.end(), SymmetryClass(r))) out.push_back(r);
  }
  return out;
}

bool SymmetryBetween(uint16_t from, uint16_t to, Symmetry* out) {
  for (Symmetry s : kSymmetries) {
    if (MapRule(s, from) == to) {
      *out = s;
      return true;
    }
  }
  return false;
}

RuleResult MemberRow(const RuleResult& representative, uint16_t member) {
  RuleResult row = representative;
  row.rule = member;
  // The copied symmetry fields still belong to the representative, so they are set anew once the
  // rule is replaced.
  SetSymmetry(&row);
  Symmetry s = Symmetry::kIdentity;
  SymmetryBetween(representative.rule, member, &s);
  // A universe moved by (dx, dy) and then transformed is the transformed
  // universe moved by the transformed shift.
  const Offset moved = MapOffset(s, Offset{representative.dy, representative.dx});
  // A reflection can turn a part's sign, so the mapped shift is brought back to NormalShift's
  // form.
  const core::Shift shift = core::NormalShift(moved.dh, moved.dv, row.rows, row.cols);
  row.dx = shift.dx;
  row.dy = shift.dy;
  return row;
}

std::vector<RuleResult> MemberRows(const std::vector<uint16_t>& rules, const std::vector<uint16_t>& representatives,
                                   const std::vector<RuleResult>& results) {
  std::vector<RuleResult> out;
  out.reserve(rules.size());
  for (uint16_t r : rules) {
    // The class must be among the representatives: lower_bound does not check for equality, and
    // the position indexes results.
    const auto at = std::lower_bound(representatives.begin(), representatives.end(), SymmetryClass(r));
    out.push_back(MemberRow(results[static_cast<size_t>(at - representatives.begin())], r));
  }
  return out;
}

}  // namespace zelca::atlas
