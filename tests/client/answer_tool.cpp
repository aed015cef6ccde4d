// Stands in for the tool where a test fixes its answer beforehand, in its working folder:
// notes its arguments there, one per line, in "arguments", prints the bytes of "output"
// unchanged and ends with the number in "status" (0 when there is none).
#include <cstdio>
#include <cstdlib>

#include "binary_stdout.h"

int main(int argc, char **argv)
{
    BinaryStdout();
    if (std::FILE *noted = std::fopen("arguments", "wb")) {
        for (int i = 1; i < argc; ++i)
            std::fprintf(noted, "%s\n", argv[i]);
        std::fclose(noted);
    }
    if (std::FILE *output = std::fopen("output", "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
            std::fwrite(buffer, 1, n, stdout);
        std::fclose(output);
    }
    int status = 0;
    if (std::FILE *file = std::fopen("status", "rb")) {
        if (std::fscanf(file, "%d", &status) != 1)
            status = 0;
        std::fclose(file);
    }
    return status;
}
