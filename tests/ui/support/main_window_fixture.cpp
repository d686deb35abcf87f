#include "support/main_window_fixture.hpp"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace zelkora::test {

ViewFactory plainViews() {
    ViewFactory v;
    auto named = [](const char* name) {
        return [name](QWidget* parent) {
            auto* w = new QWidget(parent);
            w->setObjectName(QString::fromLatin1(name));
            return w;
        };
    };
    v.workspaceHeader = named("header");
    v.chainTable = [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(QStringLiteral("table"));
        auto* edit = new QLineEdit(w);
        edit->setAccessibleName(QStringLiteral("cell"));
        return w;
    };
    v.diagram = named("diagram");
    v.resultsSummary = named("results");
    return v;
}

WindowFixture::WindowFixture(std::shared_ptr<KeyValueStore> kv, QSize size, const ViewFactory& views)
    : store(std::make_unique<AppStore>(std::move(kv))) {
    window = std::make_unique<MainWindow>(*store, host, views);
    window->resize(size);
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    settle();
}

WindowFixture::~WindowFixture() {
    window.reset();
    store.reset();
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace zelkora::test
