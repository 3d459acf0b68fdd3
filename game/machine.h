// The slot machine's state: the nine cells, the eight paylines and the spin.
#pragma once

namespace vexlot {

struct Machine {};

}  // namespace vexlot
