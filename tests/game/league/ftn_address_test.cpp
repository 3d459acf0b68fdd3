// FTN addresses as league.cfg and the packets write them, and the names of
// a node's files in binkd's outbound.
#include "game/league/ftn_address.h"

#include <gtest/gtest.h>

namespace vexlot {
namespace {

TEST(FtnAddress, ReadsAndWritesTheAddressesOfANetwork) {
  struct Case {
    const char* text;
    std::optional<FtnAddress> address;
    const char* written;  // when it reads
  };
  const Case cases[] = {
      {"1:1/1", FtnAddress{1, 1, 1, 0}, "1:1/1"},
      {"21:4/158", FtnAddress{21, 4, 158, 0}, "21:4/158"},
      {"1:103/705.2", FtnAddress{1, 103, 705, 2}, "1:103/705.2"},
      {"2:0/0", FtnAddress{2, 0, 0, 0}, "2:0/0"},
      {"1:1/1.0", FtnAddress{1, 1, 1, 0}, "1:1/1"},  // point 0 is the node itself
      {"65535:65535/65535.65535", FtnAddress{65535, 65535, 65535, 65535},
       "65535:65535/65535.65535"},
      {"0:1/1", std::nullopt, ""},        // there is no zone 0
      {"1:1/65536", std::nullopt, ""},    // past 16 bits
      {"1:1", std::nullopt, ""},          // no node
      {"1/1:1", std::nullopt, ""},        // the parts out of order
      {"1:1/1.", std::nullopt, ""},       // a dot without a point
      {"1:1/1.2.3", std::nullopt, ""},
      {" 1:1/1", std::nullopt, ""},       // blanks are the caller's to trim
      {"1:1/1@fidonet", std::nullopt, ""},  // a domain is binkd's, not ours
      {"1:+1/1", std::nullopt, ""},
      {"1:01/1", std::nullopt, ""},       // one spelling per address
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = parseFtnAddress(c.text);
    EXPECT_EQ(address, c.address);
    if (address) {
      EXPECT_EQ(formatFtnAddress(*address), c.written);
    }
  }
}

TEST(FtnAddress, NamesTheFlowAndBusyFilesAsBinkdLooksForThem) {
  struct Case {
    FtnAddress address;
    Flavour flavour;
    const char* flow;
    const char* busy;
  };
  const Case cases[] = {
      {{1, 1, 1, 0}, Flavour::kHold, "00010001.hlo", "00010001.bsy"},
      {{1, 1, 2, 0}, Flavour::kNormal, "00010002.flo", "00010002.bsy"},
      {{1, 103, 705, 0}, Flavour::kCrash, "006702c1.clo", "006702c1.bsy"},  // lower-case hex
      {{1, 65535, 4096, 0}, Flavour::kHold, "ffff1000.hlo", "ffff1000.bsy"},
      {{1, 103, 705, 2}, Flavour::kNormal, "006702c1.pnt/00000002.flo", "006702c1.pnt/00000002.bsy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flow);
    EXPECT_EQ(flowFileName(c.address, c.flavour), c.flow);
    EXPECT_EQ(busyFileName(c.address), c.busy);
  }
}

TEST(FtnAddress, AnotherZonesOutboundHasTheZoneInHex) {
  EXPECT_EQ(zoneOutbound("/var/spool/binkd/outbound", 1, {1, 1, 2, 0}), "/var/spool/binkd/outbound");
  EXPECT_EQ(zoneOutbound("/var/spool/binkd/outbound/", 1, {1, 1, 2, 0}), "/var/spool/binkd/outbound");
  EXPECT_EQ(zoneOutbound("/var/spool/binkd/outbound", 1, {2, 5, 6, 0}),
            "/var/spool/binkd/outbound.002");
  EXPECT_EQ(zoneOutbound("out", 2, {21, 1, 1, 0}), "out.015");
}

}  // namespace
}  // namespace vexlot
