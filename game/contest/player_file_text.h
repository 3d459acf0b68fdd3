// The text of player.dat, both ways.
//
// Plain text, lines ended by CR LF:
//    738906             the day number of the next weekly reset
//   "Ada","12-22-2026","1,000",1000                   the all-time high
//   "Ada","1,000"                                     last week's winner
//   "Nobody","Never","0","~J~^K^`R`",10               the last jackpot
//    1                  the number of player lines
//   "Ada","12-22-2026","1,000",1000,2                 one line per player
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/os/errors.h"
#include "game/player_record.h"

namespace vexlot {

// The file's content.
struct PlayerTable {
  ContestHeader header;
  std::vector<PlayerRecord> players;
};

// Where an error in reading the file is reported from.
inline constexpr int16_t kPlayerFileReadLocation = 2101;

// The errors of a file that is not well-formed, beside 62 (input past end)
// for one that ends inside a record or before the records its count
// announces.
inline constexpr int16_t kNotANumber = quorel::kTypeMismatch;
inline constexpr int16_t kCountDisagrees = quorel::kBadRecordNumber;

// Reads the file's text, fields strictly in order: a quoted field ends at its
// closing quote, an unquoted one at a comma or a line end (CR LF, LF or CR),
// which separate fields alike; blanks around unquoted fields and between a
// field and its separator are skipped.  Every record present is read, up to
// the end of the text (blank lines at the end aside).
//
// Only a whole, well-formed file reads, so that no save ever writes back
// less than the file held: a number field must hold a decimal number and
// nothing else (a sign, a fraction, an exponent with E or with D, BASIC's
// double-precision mark, and "inf" are allowed, blanks and quotes around
// it too), else error 13; the count line must equal the number of records,
// else error 63, or 62 when it announces more than there are.  Each error
// says where, in its detail.
PlayerTable parsePlayerFile(std::string_view text);

// The number a field's text holds, by the rule above; nothing when it holds
// anything else.
std::optional<double> fieldNumber(std::string_view field);

// The file's text for a table: the header, the number of records and every
// record, each line ended by CR LF.
std::string formatPlayerFile(const ContestHeader& header, const std::vector<PlayerRecord>& players);

}  // namespace vexlot
