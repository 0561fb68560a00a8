// Built into every program of the copy made with the sanitizers (cmake/Corvane.cmake): UBSan's
// reports go to the files that UBSAN_OPTIONS's log_path names, as AddressSanitizer's go to its own
// (scripts/sanitizers-prova.sh reads both). GCC's UBSan runtime is a library of its own, with its
// own report file; beside AddressSanitizer it takes its start from AddressSanitizer's and never
// sets that file, so that its reports went to the standard error whatever the options said: for a
// program started by a test, a pipe that no one reads. The path is handed to UBSan's runtime
// itself, before the program's own code runs.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The value of log_path in the options, without the quotes it may be written in.
std::string percorsoRapporti(const char* opzioni) {
    if (!opzioni) return {};
    const std::string testo(opzioni);
    const std::string nome = "log_path=";
    for (std::size_t da = 0; da < testo.size();) {
        const std::size_t fine = std::min(testo.find(':', da), testo.size());
        if (testo.compare(da, nome.size(), nome) == 0) {
            std::string valore = testo.substr(da + nome.size(), fine - da - nome.size());
            if (valore.size() >= 2 && (valore.front() == '\'' || valore.front() == '"') &&
                valore.back() == valore.front())
                valore = valore.substr(1, valore.size() - 2);
            return valore;
        }
        da = fine + 1;
    }
    return {};
}

struct RapportiUbsan {
    RapportiUbsan() {
        const std::string percorso = percorsoRapporti(std::getenv("UBSAN_OPTIONS"));
        if (percorso.empty()) return;
        void* ubsan = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
        if (!ubsan) return;
        using Imposta = void (*)(const char*);
        if (auto imposta = reinterpret_cast<Imposta>(dlsym(ubsan, "__sanitizer_set_report_path")))
            imposta(percorso.c_str());
        dlclose(ubsan);
    }
};

const RapportiUbsan rapportiUbsan;

}  // namespace
