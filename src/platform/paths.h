#pragma once
// Where the program keeps its files. Worked out afresh at every call, never cached.

#include <filesystem>

namespace kw::platform {

// The data folder: ".keepwell" in the folder named by USERPROFILE when that is set (an empty
// value gives the relative ".keepwell"), else in HOME; the relative folder "data" only when
// neither is set. A value that is not valid UTF-8 counts as unset.
std::filesystem::path data_dir();

// The folder that holds the "Lodestar" folder shared with the sibling applications:
// LOCALAPPDATA, else XDG_DATA_HOME, else "$HOME/.local/share"; empty when none of them is set
// (the inbox then lives under the data folder).
std::filesystem::path local_app_data();

// Where the owner's own copies go (the backup): the user's download folder (the XDG user
// directory DOWNLOAD) when it is a folder, else "$HOME/Downloads" when that is a folder, else
// the home folder. Never the data folder: a backup must outlive the vault.
std::filesystem::path download_dir();

// True when `dir` is the resource folder "data" of the working directory (the data folder's
// last fallback), whose shipped files must never be removed.
bool is_resource_folder(const std::filesystem::path& dir);

}  // namespace kw::platform
