// Any text under "zelkora-app": the store restores it or starts with the default project, never
// crashes, and what it writes back restores to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/persistence/memory_key_value_store.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/store/app_store.hpp"

namespace {

using namespace zelkora;

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto restored = restoreRememberedState(text);
    if (restored) {
        check(!restored->project.chains.empty());
        bool found = false;
        for (const auto& c : restored->project.chains)
            found = found || (c && c->id == restored->activeChainId);
        check(found);
    }

    auto kv = std::make_shared<MemoryKeyValueStore>();
    kv->set(REMEMBERED_STATE_KEY, text);
    AppStore store(kv);
    const AppState& s = store.state();
    check(restored ? s.project.projectName == restored->project.projectName
                   : s.project.projectName == "Untitled Project");
    // (Ids are compared only where they come from the text: an absent project is made afresh.)
    check(!restored || s.project.chains.size() == restored->project.chains.size());

    // A few actions: the entry written after them restores to the state that wrote it.
    store.openDialog(Dialog::ChainHeader);
    if (!activeRows(s).empty()) store.updateChainRow(activeRows(s).front().id, {.nominalDim = 1.25});
    store.addChainRow();
    store.setActiveView("help");
    const std::string entry = kv->entries().at(REMEMBERED_STATE_KEY);
    const auto again = restoreRememberedState(entry);
    check(again.has_value());
    const std::string once = serializeRememberedState(*again);
    const auto twice = restoreRememberedState(once);
    check(twice.has_value());
    check(serializeRememberedState(*twice) == once);
    check(again->activeChainId == s.activeChainId && again->activeView == "help");
    check(again->project.chains.size() == s.project.chains.size());
    return 0;
}
