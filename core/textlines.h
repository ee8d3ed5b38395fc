// The lines of a text file: "\n" or "\r\n" ends a line; a last line without an end counts too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvat {

inline std::vector<std::string> textLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        size_t stop = end;
        if (stop > pos && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text.substr(pos, stop - pos));
        pos = end + 1;
    }
    return lines;
}

}  // namespace korvat
