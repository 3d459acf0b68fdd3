/* The league's code and libsodium's, laid out after the rest of the
   program's: a caller's visit without a league never runs it, and kept
   apart it is never mapped with the pages the visit runs (a fault maps the
   pages around it too). */
SECTIONS
{
  .text.league :
  {
    *libsodium.a:*(.text .text.*)
    *:*league*.cpp.o(.text .text.*)
    *:ftn_address.cpp.o(.text .text.*)
    *:board_tables.cpp.o(.text .text.*)
    *:bso_outbound.cpp.o(.text .text.*)
    *:private_file.cpp.o(.text .text.*)
    *:hub_state.cpp.o(.text .text.*)
    *:inbound_packets.cpp.o(.text .text.*)
    *:table_queue.cpp.o(.text .text.*)
    *:file_batch.cpp.o(.text .text.*)
    *:sent_record.cpp.o(.text .text.*)
  }
}
INSERT AFTER .text;
SECTIONS
{
  .rodata.league :
  {
    *libsodium.a:*(.rodata .rodata.*)
    *:*league*.cpp.o(.rodata .rodata.*)
  }
}
INSERT AFTER .gcc_except_table;
