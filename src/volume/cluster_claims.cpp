#include "volume/cluster_claims.h"

#include <algorithm>

namespace velmora {

namespace {

void MarkConflict(RecoveredItem* item) {
  if (!item) return;
  const ItemCondition condition = item->Condition();
  if (condition == ItemCondition::Intact || condition == ItemCondition::Unconfirmed) {
    item->SetCondition(ItemCondition::Conflict);
  }
}

}  // namespace

void ClusterClaims::Add(RecoveredItem* item, std::uint64_t first, std::uint64_t count) {
  if (count != 0) claims_.push_back({first, first + count, item});
}

void ClusterClaims::MarkConflicts() {
  const auto before = [](const Claim& a, const Claim& b) {
    return a.First != b.First ? a.First < b.First : a.End < b.End;
  };
  // Files written one after another come in cluster order already: then no sort is needed.
  if (!std::is_sorted(claims_.begin(), claims_.end(), before)) {
    std::sort(claims_.begin(), claims_.end(), before);
  }
  // A claim overlaps an earlier one exactly when it starts before the furthest end so far (that
  // claim's owner overlaps it too), and a later one exactly when the next claim starts before
  // its end.
  std::uint64_t furthestEnd = 0;
  RecoveredItem* furthest = nullptr;
  bool any = false;
  for (std::size_t i = 0; i < claims_.size(); ++i) {
    const Claim& claim = claims_[i];
    if (any && claim.First < furthestEnd && furthest != claim.Item) {
      MarkConflict(claim.Item);
      MarkConflict(furthest);
    }
    if (i + 1 < claims_.size() && claims_[i + 1].First < claim.End &&
        claims_[i + 1].Item != claim.Item) {
      MarkConflict(claim.Item);
      MarkConflict(claims_[i + 1].Item);
    }
    if (!any || claim.End > furthestEnd) {
      furthestEnd = claim.End;
      furthest = claim.Item;
      any = true;
    }
  }
  claims_.clear();
  claims_.shrink_to_fit();
}

}  // namespace velmora
