// The host text format reader: any bytes are parsed; what parses is then
// imported into a fresh map (schema creation on), which must either take
// all of it or leave the map empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"
#include "xgo/io/IoError.h"
#include "xgo/io/TextFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static xgo::Session& session = xgo::Session::create();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  xgo::io::TextContent content;
  try {
    content = xgo::io::parseObjectsText(bytes);
  } catch (const xgo::io::IoError&) {
    return 0;
  }
  xgo::Map& map = session.newMap("fuzz");
  try {
    auto created = xgo::io::importObjectsText(map, content, xgo::io::kTextCreateSchema);
    if (created.size() != content.objects.size()) std::abort();
  } catch (const xgo::io::IoError&) {
    if (map.liveObjectCount() != 0 || map.schema().firstType() != 0) std::abort();
  }
  session.closeMap(map);
  return 0;
}
