// A library for the module loading tests: one export.
extern "C" __attribute__((visibility("default"))) int ledTestAdd(int a, int b)
{
    return a + b;
}
