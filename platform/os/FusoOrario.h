#pragma once
// The system's time zone named once for the whole process. With TZ unset the C library looks at
// /etc/localtime again at every conversion of a date (a stat of the file each time, and a new
// reading when it changed): libzip converts the date of every entry of a package's index while
// it opens it, so a studio's package of thousands of entries paid it thousands of times at every
// opening. With TZ naming the zone, the zone is read once. Header only, so that every program
// (the tests' and benchmarks' too) can set it first thing in main without linking this folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace os {

// The zone's name ("Europe/Rome") that the link /etc/localtime points at, when it points into
// the zone database (absolute or relative, "posix/" names taken as the plain ones) and the file
// is there; "" otherwise (a copied file, "right/" zones with leap seconds, a broken link, a name
// with characters no zone has): then TZ stays unset and the C library goes on as before.
inline std::string NomeFusoOrario(const std::filesystem::path& collegamento = "/etc/localtime") {
    std::error_code errore;
    if (!std::filesystem::is_symlink(collegamento, errore)) return {};
    std::filesystem::path destinazione = std::filesystem::read_symlink(collegamento, errore);
    if (errore) return {};
    if (destinazione.is_relative()) destinazione = collegamento.parent_path() / destinazione;
    if (!std::filesystem::is_regular_file(destinazione, errore)) return {};
    const std::string testo = destinazione.lexically_normal().generic_string();
    const std::string radice = "/zoneinfo/";
    const std::size_t dove = testo.rfind(radice);
    if (dove == std::string::npos) return {};
    std::string nome = testo.substr(dove + radice.size());
    if (nome.rfind("posix/", 0) == 0) nome.erase(0, 6);
    if (nome.empty() || nome.rfind("right/", 0) == 0) return {};
    for (const char c : nome) {
        const bool ammesso = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '/' || c == '_' || c == '-' || c == '+';
        if (!ammesso) return {};
    }
    if (nome.front() == '/' || nome.find("..") != std::string::npos) return {};
    return nome;
}

// Sets TZ to the system's zone when it is unset (a TZ the user set stays). Call before any thread
// exists: the environment is not safe to change while another thread reads it.
inline void FissaFusoOrario() {
    if (std::getenv("TZ") != nullptr) return;
    const std::string nome = NomeFusoOrario();
    if (!nome.empty()) ::setenv("TZ", nome.c_str(), 0);
}

}  // namespace os
