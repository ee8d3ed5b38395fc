// A fresh temporary program folder for one test: made under the system's temporary folder with a
// name no other run shares, empty or filled with a copy of the program folder the build generates,
// and removed with everything in it when the test is done.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace korvat::testing {

#ifdef KORVAT_BUILD_DIR
// The program folder the build generates (target korvat-data).
inline std::filesystem::path generatedData() { return std::filesystem::path(KORVAT_BUILD_DIR) / "data"; }
#endif

class TempFolder {
public:
    enum Contents {
        Empty,          // nothing in it
        GeneratedData,  // a copy of generatedData()
    };

    // Made in `parent`, the system's temporary folder unless given.
    explicit TempFolder(Contents contents = Empty, const std::filesystem::path& parent = {}) {
        namespace fs = std::filesystem;
        const fs::path base = parent.empty() ? fs::temp_directory_path() : parent;
        std::string name = (base / "korvat-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
        path_ = name;
        if (contents == GeneratedData) {
#ifdef KORVAT_BUILD_DIR
            fs::copy(generatedData(), path_, fs::copy_options::recursive);
#else
            throw std::logic_error("no generated program folder known here");
#endif
        }
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

    // The bytes of a file in the folder ("" when it cannot be read).
    std::string read(const std::filesystem::path& rel) const {
        std::ifstream in(path_ / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Writes a file in the folder, making the folders on its way.
    void write(const std::filesystem::path& rel, std::string_view bytes) const {
        const std::filesystem::path p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

private:
    std::filesystem::path path_;
};

}  // namespace korvat::testing
