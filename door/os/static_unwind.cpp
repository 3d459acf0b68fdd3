// The static programs' exception lookup (see the link of vexlot and vexcfg
// in CMakeLists.txt, which wraps these two names).  A -static link starts
// from crtbeginT.o, which registers the program's frame table with the
// unwinder; the first exception thrown then sorts every frame entry of the
// table before it can look one up.  Every exit of the door ends in one
// (ProgramEnd), and the sort was half a visit's instructions.  Left
// unregistered, the unwinder finds the table through dl_iterate_phdr, as
// in a dynamic program, and searches it by the sorted index the linker
// writes (--eh-frame-hdr).
extern "C" {

// Registering nothing: the unwinder then has no registered frames to sort.
void __wrap___register_frame_info(const void* /*begin*/, void* /*object*/) {}

// crtbeginT.o hands back at the exit what it registered: nothing was.
void* __wrap___deregister_frame_info(const void* /*begin*/) {
  return nullptr;
}

}  // extern "C"
