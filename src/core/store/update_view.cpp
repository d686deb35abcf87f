// The view's own fields: which view, the panels, the dialogs, the language, the theme and the
// notice about the remembered state. None of them is a step of the history.
#include <utility>

#include "core/persistence/remembered_state.hpp"
#include "core/store/update_rules.hpp"

namespace zelkora::store_rules {

namespace {

Effects changed(FieldMask fields) {
    Effects effects;
    effects.changed = fields;
    return effects;
}

}  // namespace

// The help view takes the whole width: the panels' state before it comes back when it is left.
Effects apply(StoreState& s, const act::SetActiveView& a, const Env&) {
    AppState& app = s.app;
    FieldMask fields = field::ActiveView;
    if (a.view == VIEW_HELP) {
        if (app.activeView != VIEW_HELP) {
            app.layoutBeforeHelp = LayoutSnapshot{app.sidebarVisible, app.previewOpen};
            fields |= field::LayoutBeforeHelp;
        }
        app.activeView = VIEW_HELP;
        app.sidebarVisible = false;
        app.previewOpen = false;
        fields |= field::SidebarVisible | field::PreviewOpen;
    } else if (a.view == VIEW_EXPLORER && app.activeView == VIEW_HELP) {
        app.activeView = VIEW_EXPLORER;
        if (app.layoutBeforeHelp) {
            app.sidebarVisible = app.layoutBeforeHelp->sidebarVisible;
            app.previewOpen = app.layoutBeforeHelp->previewOpen;
            fields |= field::SidebarVisible | field::PreviewOpen;
        }
        app.layoutBeforeHelp.reset();
        fields |= field::LayoutBeforeHelp;
    } else {
        app.activeView = a.view;
    }
    return changed(fields);
}

Effects apply(StoreState& s, const act::SetActiveHelpTopic& a, const Env&) {
    AppState& app = s.app;
    FieldMask fields =
        field::ActiveHelpTopic | field::ActiveView | field::SidebarVisible | field::PreviewOpen;
    if (app.activeView != VIEW_HELP) {
        app.layoutBeforeHelp = LayoutSnapshot{app.sidebarVisible, app.previewOpen};
        fields |= field::LayoutBeforeHelp;
    }
    app.activeHelpTopic = a.topic;
    app.activeView = VIEW_HELP;
    app.sidebarVisible = false;
    app.previewOpen = false;
    return changed(fields);
}

Effects apply(StoreState& s, const act::SetLocale& a, const Env&) {
    s.app.locale = a.locale;
    return changed(field::Locale);
}

Effects apply(StoreState& s, const act::SetSidebarVisible& a, const Env&) {
    s.app.sidebarVisible = a.visible;
    return changed(field::SidebarVisible);
}

Effects apply(StoreState& s, const act::SetPreviewOpen& a, const Env&) {
    s.app.previewOpen = a.open;
    return changed(field::PreviewOpen);
}

Effects apply(StoreState& s, const act::SetBottomPanelOpen& a, const Env&) {
    s.app.bottomPanelOpen = a.open;
    return changed(field::BottomPanelOpen);
}

Effects apply(StoreState& s, const act::SetResultsChart& a, const Env&) {
    if (a.chart != RESULTS_CHART_DISTRIBUTION && a.chart != RESULTS_CHART_CONTRIBUTIONS) return {};
    if (a.chart == s.app.resultsChart) return {};
    s.app.resultsChart = a.chart;
    return changed(field::ResultsChart);
}

Effects apply(StoreState& s, const act::OpenDialog& a, const Env&) {
    if (s.app.openDialog == a.dialog) return {};
    s.app.openDialog = a.dialog;
    return changed(field::OpenDialog);
}

Effects apply(StoreState& s, const act::CloseDialog& a, const Env&) {
    if (a.dialog == Dialog::None || s.app.openDialog != a.dialog) return {};
    s.app.openDialog = Dialog::None;
    return changed(field::OpenDialog);
}

Effects apply(StoreState& s, const act::ResetLayout&, const Env&) {
    AppState& app = s.app;
    app.activeView = VIEW_EXPLORER;
    app.layoutBeforeHelp.reset();
    app.sidebarVisible = true;
    app.previewOpen = true;
    app.bottomPanelOpen = true;
    ++app.layoutResetNonce;
    return changed(field::ActiveView | field::LayoutBeforeHelp | field::SidebarVisible | field::PreviewOpen |
                   field::BottomPanelOpen | field::LayoutResetNonce);
}

// A remembered layout is the user's and stays as it was; so does a wide window's.
Effects apply(StoreState& s, const act::FirstWindowShown& a, const Env&) {
    AppState& app = s.app;
    if (s.layoutRemembered || a.windowWidth >= act::NARROW_WINDOW_WIDTH || app.activeView != VIEW_EXPLORER ||
        !app.sidebarVisible)
        return {};
    app.sidebarVisible = false;
    return changed(field::SidebarVisible);
}

Effects apply(StoreState& s, const act::ChooseTheme& a, const Env&) {
    std::string theme = parseThemeChoice(a.theme);
    Effects effects;
    if (theme != s.app.theme) {
        s.app.theme = std::move(theme);
        effects = changed(field::Theme);
    }
    effects.storeTheme = true;
    return effects;
}

Effects apply(StoreState& s, const act::ShowStoredTheme& a, const Env&) {
    if (a.theme == s.app.theme) return {};
    s.app.theme = a.theme;
    return changed(field::Theme);
}

Effects apply(StoreState& s, const act::SetSystemAppearance& a, const Env&) {
    // Views are told only when the palette in force changes with it.
    const bool wasDark = darkTheme(s.app);
    s.app.systemPrefersDark = a.prefersDark;
    return darkTheme(s.app) == wasDark ? Effects{} : changed(field::Theme);
}

Effects apply(StoreState& s, const act::PostStatus& a, const Env&) {
    s.app.status = StatusMessage{a.key, a.params, s.app.status.serial + 1};
    return changed(field::Status);
}

Effects apply(StoreState& s, const act::SetStoreNotice& a, const Env&) {
    if (s.app.storeNotice == a.notice) return {};
    s.app.storeNotice = a.notice;
    return changed(field::StoreNotice);
}

}  // namespace zelkora::store_rules
