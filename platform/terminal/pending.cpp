// Temporary: the terminal host is not built yet.
namespace platform {}
