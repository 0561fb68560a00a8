/*
 * Holds one process-wide hook, empty until set; whatever it raises passes through PassoPerProve to
 * the step's caller.
 */
#include "platform/vb/PassiPerProve.h"

namespace vb {

namespace {

GuastoPerProve& guasto() {
    static GuastoPerProve g;
    return g;
}

}  // namespace

void ImpostaGuastoPerProve(GuastoPerProve g) {
    guasto() = std::move(g);
}

void PassoPerProve(const QString& nome) {
    if (guasto()) guasto()(nome);
}

}  // namespace vb
