#include <cstdio>

int main() { std::puts("islestack"); return 0; }
