#pragma once
// The rows of the sharing page, one per stored sharing rule in stored order, and the number of
// rules at each level. The forms that take the rules and the memories let one refresh share its
// reads; the others read the stores afresh.

#include <array>
#include <vector>

#include "ui/app_shell/app_shell.h"
#include "ui/app_shell/rows.h"
#include "vault/memory_store.h"
#include "vault/sharing.h"

namespace kw::ui {

// Private, shared and revoked, in this order.
using SharingCounts = std::array<int, 3>;

std::vector<SharingRow> sharing_rows(const std::vector<vault::ShareRule>& rules,
                                     const vault::MemoryListing& memories);
std::vector<SharingRow> sharing_rows(const std::vector<vault::ShareRule>& rules,
                                     const std::vector<vault::Memory>& memories);
SharingCounts sharing_counts(const std::vector<vault::ShareRule>& rules);

// Empty rows and zero counts when the rules cannot be read (a locked vault among others).
std::vector<SharingRow> sharing_rows();
SharingCounts sharing_counts();

// Sets sharing_rules and the three counters for `rules`; the rows are built only when the
// window does not already show the rows of these rules, this listing and this language.
void show_sharing(const AppShell& shell, const std::vector<vault::ShareRule>& rules,
                  const vault::MemoryListingSnapshot& listing);

// Sets sharing_rules and the three counters.
void apply_sharing(const AppShell& shell, const std::vector<SharingRow>& rows,
                   const SharingCounts& counts);

}  // namespace kw::ui
