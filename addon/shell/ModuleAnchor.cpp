// The module's code is the whole add-on library (linked whole); the module
// target itself needs one source file of its own.
namespace {
[[maybe_unused]] constexpr char kModuleName[] = "OrvalisV47";
}
