#include "text/dos_text.h"

#include "console/console.h"

#include <cerrno>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace text {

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

bool DosTextWriter::create(const std::string& name) {
    // A signal or an exit before close() removes the new file.
    console::add_exit_hook(files::remove_temporary_files);
    return file_.open(name);
}

void DosTextWriter::write(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n', start)) {
        file_.write(text.substr(start, feed - start));
        file_.write("\r\n");
        start = feed + 1;
    }
    file_.write(text.substr(start));
}

bool DosTextWriter::close() { return file_.commit(); }

} // namespace text
