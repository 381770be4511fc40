// Anchor of the platform library; the services live in the subfolders.
namespace plat {
const char* platformName() {
    return "atlas-platform";
}
}  // namespace plat
