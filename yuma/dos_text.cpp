#include "yuma/dos_text.h"

#include <cerrno>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace yuma {

std::string find_file_any_case(const std::string& name) {
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0) return name;
    if (name.find('/') != std::string::npos) return name;
    DIR* directory = ::opendir(".");
    if (directory == nullptr) return name;
    std::string found = name;
    while (dirent* entry = ::readdir(directory)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(directory);
    return found;
}

DosTextReader::~DosTextReader() { close(); }

bool DosTextReader::open(const std::string& name) {
    close();
    file_ = std::fopen(find_file_any_case(name).c_str(), "rb");
    if (file_ != nullptr) {
        struct stat info {};
        if (::fstat(::fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
            close();
            errno = EISDIR;
        }
    }
    ended_ = false;
    return file_ != nullptr;
}

void DosTextReader::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool DosTextReader::read_line(std::string& line, std::size_t max_chars) {
    line.clear();
    if (file_ == nullptr || ended_) return false;
    while (line.size() < max_chars) {
        int c = std::fgetc(file_);
        if (c == EOF || c == 0x1A) {
            ended_ = true;
            break;
        }
        if (c == '\r') continue;
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    return !line.empty();
}

DosTextWriter::~DosTextWriter() { close(); }

bool DosTextWriter::create(const std::string& name) {
    close();
    file_ = std::fopen(name.c_str(), "wb");
    failed_ = false;
    return file_ != nullptr;
}

void DosTextWriter::write(std::string_view text) {
    if (file_ == nullptr) return;
    // The text goes out in one piece, each "\n" as "\r\n".
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 8);
    while (!text.empty()) {
        std::size_t line = text.find('\n');
        if (line == std::string_view::npos) {
            out += text;
            break;
        }
        out += text.substr(0, line);
        out += "\r\n";
        text.remove_prefix(line + 1);
    }
    if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) failed_ = true;
}

bool DosTextWriter::close() {
    if (file_ == nullptr) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace yuma
