#include "door/lifecycle/error_text.h"

namespace quorel {

namespace {

struct ErrorRow {
  int16_t number;
  std::string_view text;
};

constexpr ErrorRow kErrorTexts[] = {
    // 1, 3, 4, 26, 29, 30 and 50 are faults of the program's own loops, calls
    // and records; a sound build never raises them, but the sysop still
    // deserves words that say what broke.
    {1, "Loop end without its start"},
    {2, "Syntax Error"},
    {3, "Return without a call"},
    {4, "Out of built-in data"},
    {5, "Illegal Function Call"},
    {6, "Overflow"},
    {7, "Out of Memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate Definition"},
    {11, "Division by Zero"},
    {13, "Type Mismatch"},
    {14, "Out of String Space"},
    {24, "Device Timeout"},
    {26, "Loop start without its end"},
    {29, "Condition loop without its end"},
    {30, "Condition loop end without its start"},
    {50, "Record field overflow"},
    {52, "Bad File Number"},
    {53, "File not found"},
    {54, "Bad File Mode"},
    {55, "File already OPEN"},
    {57, "Device I/O Error"},
    {58, "File Already Exists"},
    {61, "Disk Full"},
    {62, "Input Past End"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

}  // namespace

std::string_view errorText(int16_t number) {
  for (const ErrorRow& row : kErrorTexts)
    if (row.number == number) return row.text;
  return "Undefined error";
}

}  // namespace quorel
