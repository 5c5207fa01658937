#pragma once
// Where the program keeps its files. Worked out afresh at every call, never cached.

#include <filesystem>
#include <vector>

namespace kw::platform {

// The data folder: ".keepwell" in the folder named by USERPROFILE when that is set (an empty
// value gives the relative ".keepwell"), else in HOME; the relative folder "data" only when
// neither is set. A value that is not valid UTF-8 counts as unset.
std::filesystem::path data_dir();

// The folder that holds the "Lodestar" folder shared with the sibling applications:
// LOCALAPPDATA, else XDG_DATA_HOME, else "$HOME/.local/share"; empty when none of them is set
// (the inbox then lives under the data folder).
std::filesystem::path local_app_data();

// The folders that may hold the resources shipped with the program ("data"), in the order they
// are tried: the working folder's, then the one beside the executable (the build folder links
// it), then the one two folders above the executable (the source tree above build/<preset>).
// A folder whose parent cannot be worked out is left out.
std::vector<std::filesystem::path> shipped_data_folders();

// The first of shipped_data_folders that exists as a folder; the working folder's when none
// does, so what reads from it names the place a user would look first.
std::filesystem::path shipped_data_dir();

// Where the owner's own copies go (the backup): the user's download folder (the XDG user
// directory DOWNLOAD) when it is a folder, else "$HOME/Downloads" when that is a folder, else
// the home folder. Never the data folder: a backup must outlive the vault.
std::filesystem::path download_dir();

}  // namespace kw::platform
