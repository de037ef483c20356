// Module anchor: keeps the library non-empty until its sources land.
namespace kf::net_anchor {}
