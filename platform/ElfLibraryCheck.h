#pragma once

#include <QString>

class QIODevice;

// Whether a shared library's file holds all that the loader maps from it. The loader maps each
// loadable segment from the file where its program header places it, and a page of it that lies
// past the file's end faults (SIGBUS) when the loader first touches it, before any error can be
// returned: a library cut short must be refused before it is loaded. Checks the ELF header (the
// class and byte order of this machine, program header entries of their size) and that the
// program header table and the file part of every loadable segment lie within the file. Reads
// only the headers. Any thread.
namespace ElfLibraryCheck {

// Why the library in `file` (open for reading) cannot be mapped whole; empty when its headers
// fit the file. The reason does not name the file: the caller does.
QString problem(QIODevice& file);

} // namespace ElfLibraryCheck
