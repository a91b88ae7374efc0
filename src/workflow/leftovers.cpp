#include "workflow/leftovers.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game_layout.h"
#include "platform/system_error.h"
#include "services/files.h"
#include "services/kept_file.h"
#include "services/staged_entry.h"
#include "services/staged_folder.h"
#include "workflow/refusal.h"
#include "workflow/session.h"

namespace vantor {

namespace {

// The program's own names in the game folder, in this order.
enum own_name : std::size_t {
  bundle_temporary,
  bundle_kept,
  backup_temporary,
  backup_kept,
  action_temporary,
  action_kept,
  pose_temporary,
  pose_kept,
  model_folder_temporary,
};

// Which of the program's own names stand now, each by its path as on disk
// (letter case aside, as the file beside it may differ in case); empty for
// one that does not. Each folder that may hold them is looked through once.
using standing_names = std::vector<text>;

// Each file's temporary, then its kept name.
std::vector<text> own_names_of(std::initializer_list<std::string_view> files) {
  std::vector<text> names;
  for (const std::string_view file : files) {
    names.push_back(text(file) + std::string(temporary_suffix));
    names.push_back(text(file) + std::string(kept_suffix));
  }
  return names;
}

standing_names look_for_own_names(const workflow_state& state) {
  using namespace layout;
  static const std::vector<text> in_common = own_names_of({bundle_name, backup_name, action_name});
  static const std::vector<text> in_model_folder = own_names_of({pose_name});
  static const std::vector<text> in_game_folder = {text(model_folder) + std::string(temporary_suffix)};
  standing_names standing = find_in_folder(state.common_folder, in_common);
  for (text& path : find_in_folder(state.model_folder, in_model_folder)) standing.push_back(std::move(path));
  standing.push_back(std::move(find_in_folder(state.run_folder, in_game_folder).front()));
  return standing;
}

std::vector<text> present(const standing_names& standing) {
  std::vector<text> found;
  for (const text& path : standing)
    if (!path.empty()) found.push_back(path);
  return found;
}

}  // namespace

std::vector<text> leftovers(const workflow_state& state) { return present(look_for_own_names(state)); }

status clear_leftovers(const workflow_state& state) {
  standing_names standing = look_for_own_names(state);
  if (!standing[pose_kept].empty() || !standing[action_kept].empty()) {
    // Before the commit the last file's temporary still stands: the bundle's
    // (the action file is kept aside only when the bundle comes after it),
    // or else the action file's.
    const bool committed =
        standing[bundle_temporary].empty() && (!standing[action_kept].empty() || standing[action_temporary].empty());
    for (const own_name kept : {pose_kept, action_kept}) {
      const text& path = standing[kept];
      if (path.empty()) continue;
      const text target = path.substr(0, path.size() - kept_suffix.size());
      if (committed) {
        if (status dropped = remove_file(path); !dropped) return dropped;
      } else if (status back = rename_over(path, target); !back) {
        return failure{refusal::not_put_back, target};
      }
    }
    standing = look_for_own_names(state);
  }
  for (const text& path : present(standing)) {
    // Files, links, pipes and folders alike, never following a link.
    if (status removed = remove_folder_tree(path); !removed) return removed;
  }
  return {};
}

}  // namespace vantor
