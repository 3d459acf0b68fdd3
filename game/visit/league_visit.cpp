/*
 * Connects a visit to the league set up in the current folder. loadLeague stores the set-up in
 * game.league and installs game.afterSave, which builds the week's snapshot from the header and
 * players it is handed and writes it as pending. Failures caught on the way become notes in the
 * error log.
 */
#include "game/visit/league_visit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "door/lifecycle/error_log.h"
#include "door/os/errors.h"
#include "game/game.h"
#include "game/league/league_setup.h"
#include "game/league/league_snapshot.h"

namespace vexlot {

namespace {

// One line in QUOREL.ERR: the caller's screen is no place for it, and
// standard error may be the caller's line; a log that cannot be written is
// no reason to end the visit.
void logLeagueNote(Game& game, std::string_view what) {
  std::string line = "Vexlot league: " + std::string(what);
  // A control character, a line break included, becomes '?', which keeps the note on one line. The
  // cast matters where char is signed: bytes from 128 up would otherwise be negative and be
  // replaced too.
  for (char& c : line) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = '?';
  }
  try {
    quorel::appendErrorLog(quorel::noteEntry(line, game.door.clock().now()), 0);
  } catch (const quorel::RunError&) {
  }
}

int64_t unixMs(Game& game) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             game.door.clock().unixNow().time_since_epoch())
      .count();
}

}  // namespace

void loadLeague(Game& game) {
  try {
    game.league = loadLeagueSetUp(".");
  } catch (const LeagueSetUpError& error) {
    const std::string message = error.what();
    // One note for each line of the message: "a\nb" gives "a", then "b". On the last line end is
    // the message's size, so from passes it and the loop stops.
    for (size_t from = 0; from < message.size();) {
      const size_t end = std::min(message.find('\n', from), message.size());
      logLeagueNote(game,
                    message.substr(from, end - from) + " (the game plays without the league)");
      from = end + 1;
    }
    return;
  } catch (const quorel::RunError& error) {
    logLeagueNote(game, std::string(error.what()) + " (the game plays without the league)");
    return;
  }
  if (!game.league) return;

  // The callback holds the Game by reference and must not outlive it; it also needs game.league to
  // stay set. The two flags live in the callback, hence mutable, so that repeated saves log each
  // of these conditions once.
  game.afterSave = [&game, saidNoWeek = false, saidLeftOut = false](
                       const ContestHeader& header,
                       const std::vector<PlayerRecord>& players) mutable {
    const LeagueSetUp& setUp = *game.league;
    try {
      WeekSnapshot week = weekSnapshot(setUp.config.league, setUp.config.board, header, players);
      if (!week.snapshot) {
        if (!saidNoWeek) {
          char day[32];
          std::snprintf(day, sizeof day, "%.15g", header.nextResetDay);
          logLeagueNote(game, std::string("player.dat's reset day ") + day +
                                  " names no week: the league gets no snapshot of it");
        }
        saidNoWeek = true;
        return;
      }
      if (week.leftOut > 0 && !saidLeftOut) {
        logLeagueNote(game, "the week's snapshot leaves out the " + std::to_string(week.leftOut) +
                                " lowest players: a packet carries no more");
        saidLeftOut = true;
      }
      writePendingSnapshot(setUp, std::move(*week.snapshot), unixMs(game));
    } catch (const quorel::RunError& error) {
      // No flag guards this note: each failed write is logged.
      logLeagueNote(game, "the week's snapshot was not written (the next save writes it): " +
                              std::string(error.what()));
    } catch (const std::exception& error) {
      logLeagueNote(game, "the week's snapshot was not written (the next save writes it): " +
                              std::string(error.what()));
    }
  };
}

}  // namespace vexlot
