#pragma once
// CTempDir: a fresh folder under the system's temporary directory (TMPDIR or /tmp), removed with
// everything in it when the object goes. A folder that cannot be made ends the program with a
// message.
#include <string>

namespace testsupport {

class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace testsupport
