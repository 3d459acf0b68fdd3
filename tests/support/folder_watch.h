// What the code under test did in a folder meanwhile, as inotify reports it:
// how many times it listed the folder, and opened each file in it.
#pragma once

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

namespace quorel::testing {

class FolderWatch {
 public:
  explicit FolderWatch(const std::filesystem::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_ACCESS | IN_OPEN | IN_CLOSE_NOWRITE),
              0);
  }
  ~FolderWatch() { ::close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Each listing reads the folder itself; its opening and closing between
  // two listings keep inotify from merging them into one report.
  int listings() {
    take();
    return listings_;
  }
  int opensOf(const std::string& name) {
    take();
    return opens_[name];
  }

 private:
  void take() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (const char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len == 0) {
          if ((event->mask & IN_ACCESS) != 0 && (event->mask & IN_ISDIR) != 0) ++listings_;
        } else if ((event->mask & IN_OPEN) != 0) {
          ++opens_[event->name];
        }
        at += sizeof(inotify_event) + event->len;
      }
    }
  }

  int fd_;
  int listings_ = 0;
  std::map<std::string, int> opens_;
};

}  // namespace quorel::testing
