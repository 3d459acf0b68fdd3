// Arbitrary bytes as a users-file record (the first 400) and a USERS.SYS
// record (the rest): read, then written back.  Checks: the records keep
// their lengths and every byte but the named fields stays as read; a
// failure can only be a value past its field (error 6).
#include <cstdint>
#include <string>

#include "door/dropfile/pcboard/pcboard_users.h"
#include "door/os/errors.h"
#include "line_file_checks.h"

namespace {

const char* const kTarget = "pcboard_users_fuzz";

bool inUsersFileField(size_t o) {
  return (o >= 25 && o < 49) || (o >= 61 && o < 100) || (o >= 107 && o < 115) ||
         (o >= 123 && o < 153) || (o >= 185 && o < 191);
}

bool inUsersSysField(size_t o) {
  return o == 39 || (o >= 132 && o < 140) || o == 141 || (o >= 145 && o < 147) ||
         (o >= 149 && o < 154) || (o >= 220 && o < 224) || (o >= 259 && o < 285);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string usersPart = bytes.substr(0, 400);
  const std::string sysPart = size > 400 ? bytes.substr(400) : std::string{};

  quorel::CallerSession s;
  quorel::readUsersFileRecord(usersPart, quorel::DropKind::kPcboardSys, s);
  std::string users = usersPart;
  users.resize(400, ' ');
  const std::string usersBack = quorel::usersFileRecordUpdated(s);
  fuzzcheck::require(usersBack.size() == 400, kTarget, "400 bytes");
  for (size_t i = 0; i < 400; ++i)
    fuzzcheck::require(inUsersFileField(i) || usersBack[i] == users[i], kTarget,
                       "users file: other bytes stay");

  quorel::CallerSession u;
  quorel::readUsersSysRecord(sysPart, u);
  const size_t length = quorel::usersSysLengthOf(u.kept.usersSysVersion);
  fuzzcheck::require(u.kept.usersSysRecord.size() == length, kTarget, "the version's length");
  for (const bool goodbye : {false, true}) {
    try {
      const std::string back =
          quorel::usersSysRecordUpdated(u, goodbye, quorel::makeLocalTime(2026, 12, 22, 14, 30, 0));
      fuzzcheck::require(back.size() == length, kTarget, "USERS.SYS keeps its length");
      for (size_t i = 0; i < length; ++i)
        fuzzcheck::require(inUsersSysField(i) || back[i] == u.kept.usersSysRecord[i], kTarget,
                           "USERS.SYS: other bytes stay");
    } catch (const quorel::RunError& error) {
      fuzzcheck::require(error.number() == quorel::kOverflow, kTarget, "only an overflow");
    }
  }
  return 0;
}
