// Rows, chains and lookups shared by the chain table's widget tests.
#pragma once

#include <QString>
#include <QWidget>
#include <QtTest>
#include <optional>
#include <string>
#include <vector>

#include "core/model/chain_factory.hpp"
#include "core/store/app_store.hpp"

namespace zelkora::table_test {

inline ChainRow linearRow(const std::string& id, double no, std::optional<double> nominal = 10.0) {
    ChainRow r = createBlankRow(no);
    r.id = id;
    r.partCode = "P" + id;
    r.nominalDim = nominal;
    r.dimTolerance = 0.1;
    return r;
}

inline ChainRow fitRow(const std::string& id, double no) {
    ChainRow r = createBlankRow(no);
    r.id = id;
    r.itemType = ItemType::ShaftHole;
    r.partCode = "H";
    r.description = "hole desc";
    r.shaftPartCode = "S";
    r.shaftDescription = "shaft desc";
    r.holeNominal = 10.0;
    r.holeTolerance = 0.05;
    r.holeCp = 1.33;
    r.shaftNominal = 9.9;
    r.shaftTolerance = 0.02;
    r.shaftCp = 1.67;
    r.shaftHoleAlign = ShaftHoleAlign::Center;
    r.shaftHoleOrder = ShaftHoleOrder::HoleFirst;
    return r;
}

inline void load(AppStore& store, std::vector<ChainRow> rows) {
    Project p = createProject("T", false);
    ToleranceChain c = *p.chains[0];
    c.chainRows = std::move(rows);
    p.chains[0] = std::make_shared<const ToleranceChain>(std::move(c));
    store.loadProject(std::nullopt, p);
}

template <typename T = QWidget>
inline T* named(QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>())
        if (w->accessibleName() == name) return w;
    return nullptr;
}

// A row's drag handle, as assistive technology finds it.
inline QWidget* handleOf(QWidget* row) { return named(row, QStringLiteral("Drag to reorder")); }

inline void typeInto(QWidget* w, const QString& text) {
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace zelkora::table_test
