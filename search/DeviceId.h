#pragma once

#include <filesystem>
#include <string>

namespace melvora {

// The folder of this program's own settings: $XDG_CONFIG_HOME/melvora when that variable holds
// an absolute path, else $HOME/.config/melvora. Empty when neither variable gives one.
std::filesystem::path ConfigFolder();

// The device id the mobile song info asks for: 32 lower-case hex digits made once at random and
// kept in `folder`/device-id, so the service sees one device across runs. A file that does not
// hold exactly 32 hex digits (one line end after them is allowed) is replaced. When `folder` is
// empty, relative or cannot be written, the id is a fresh random one for this run only; it is
// never a constant that every copy of the program would share.
std::string LoadOrMakeDeviceId(const std::filesystem::path& folder);

}  // namespace melvora
