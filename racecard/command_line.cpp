#include "command_line.h"

#include <sys/stat.h>

#include <cstdio>

#include "../platform/dosfile.h"
#include "../runtime/numtext.h"

void read_command_line(int argc, char** argv, std::initializer_list<OptionRow> rows,
                       const std::function<void(std::string_view)>& operand,
                       const std::function<void(const std::string&)>& refuse) {
    for (int a = 1; a < argc; ++a) {
        const std::string_view arg = argv[a];
        if (arg.empty() || arg[0] != '-' || arg == "-") {
            operand(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const OptionRow* found = nullptr;
        for (const OptionRow& row : rows)
            if (row.name == arg || (row.value && equals != std::string_view::npos && row.name == arg.substr(0, equals)))
                found = &row;
        if (!found) return refuse("unknown option " + std::string(arg));
        if (found->flag) *found->flag = true;
        if (!found->value) continue;
        if (found->name != arg) {
            *found->value = std::string(arg.substr(equals + 1));
        } else if (a + 1 < argc) {
            *found->value = argv[++a];
        } else {
            return refuse(std::string(arg) + " needs " + found->needs);
        }
    }
}

namespace {

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string locate_file(const std::string& arg, std::string_view extension) {
    const auto slash = arg.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : arg.substr(0, slash));
    const std::string base = slash == std::string::npos ? arg : arg.substr(slash + 1);
    const std::string found = resolve_in(folder, base);
    const bool has_extension =
        base.size() >= extension.size() && upper(base.substr(base.size() - extension.size())) == upper(extension);
    if (is_file(found) || extension.empty() || has_extension) return found;
    const std::string with_extension = resolve_in(folder, base + std::string(extension));
    return is_file(with_extension) ? with_extension : found;
}

std::string history_path(const std::string& arg) {
    const std::string found = locate_file(arg);
    return arg.find('/') == std::string::npos && found.compare(0, 2, "./") == 0 ? found.substr(2) : found;
}

void say_error(const std::string& line) {
    std::fprintf(stderr, "racecard: %s\n", line.c_str());
}
