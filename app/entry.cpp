// Replaced by the real entry point as the spine lands.
int main() { return 0; }
