// Inside the update: the rules the actions share, and one apply() per action, in three files by
// kind (update_chain.cpp, update_document.cpp, update_view.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "core/store/update.hpp"

namespace zelkora::store_rules {

inline constexpr FieldMask ACTIVE_CHAIN_FIELDS =
    field::Header | field::Specification | field::ChainRows | field::Analysis;
inline constexpr FieldMask DOCUMENT_FIELDS =
    field::Project | field::ActiveChainId | field::ProjectFilePath | field::Analysis;

// The project value that `name` and the locale give, with the env's ids and times.
Project newProjectValue(const std::string& name, const std::string& locale, const Env& env);
ToleranceChain stamped(ToleranceChain chain, const Env& env);

// The analysis follows the active chain's value; kept while that value stays.
void refreshAnalysis(AppState& app);
// Makes the chain at index the active one, its rows normalised in the project.
void activate(AppState& app, std::size_t index);
// Keeps the document as it is now as the step before the change about to be made.
void record(StoreState& s, const char* step, std::string typingKey, const Env& env,
            bool replacesDocument = false);
// The bookkeeping of a change of the document; the effects that tell those fields.
Effects changedDocument(StoreState& s, FieldMask changed);

// One per action.
Effects apply(StoreState& s, const act::SetHeader& a, const Env& env);
Effects apply(StoreState& s, const act::SetSpecification& a, const Env& env);
Effects apply(StoreState& s, const act::EditGasket& a, const Env& env);
Effects apply(StoreState& s, const act::UpdateRow& a, const Env& env);
Effects apply(StoreState& s, const act::EditNominal& a, const Env& env);
Effects apply(StoreState& s, const act::EditTolerance& a, const Env& env);
Effects apply(StoreState& s, const act::BeginToleranceTyping& a, const Env& env);
Effects apply(StoreState& s, const act::RefuseToleranceTyping& a, const Env& env);
Effects apply(StoreState& s, const act::SwitchRowType& a, const Env& env);
Effects apply(StoreState& s, const act::AddRow& a, const Env& env);
Effects apply(StoreState& s, const act::RemoveRow& a, const Env& env);
Effects apply(StoreState& s, const act::MoveRow& a, const Env& env);
Effects apply(StoreState& s, const act::InsertRows& a, const Env& env);
Effects apply(StoreState& s, const act::RemoveRows& a, const Env& env);
Effects apply(StoreState& s, const act::DuplicateRows& a, const Env& env);
Effects apply(StoreState& s, const act::UpdateRows& a, const Env& env);
Effects apply(StoreState& s, const act::SetDistribution& a, const Env& env);
Effects apply(StoreState& s, const act::NewSimulationSeed& a, const Env& env);
Effects apply(StoreState& s, const act::SimulationStarted& a, const Env& env);
Effects apply(StoreState& s, const act::SimulationProgress& a, const Env& env);
Effects apply(StoreState& s, const act::SimulationFinished& a, const Env& env);

Effects apply(StoreState& s, const act::SetProjectName& a, const Env& env);
Effects apply(StoreState& s, const act::SetLengthUnit& a, const Env& env);
Effects apply(StoreState& s, const act::ConvertLengths& a, const Env& env);
Effects apply(StoreState& s, const act::SelectChain& a, const Env& env);
Effects apply(StoreState& s, const act::AddChain& a, const Env& env);
Effects apply(StoreState& s, const act::RemoveChain& a, const Env& env);
Effects apply(StoreState& s, const act::NewProject& a, const Env& env);
Effects apply(StoreState& s, const act::LoadProject& a, const Env& env);
Effects apply(StoreState& s, const act::RequestSave& a, const Env& env);
Effects apply(StoreState& s, const act::SaveCompleted& a, const Env& env);
Effects apply(StoreState& s, const act::Undo& a, const Env& env);
Effects apply(StoreState& s, const act::Redo& a, const Env& env);
Effects apply(StoreState& s, const act::EndTyping& a, const Env& env);
Effects apply(StoreState& s, const act::RestoreRemembered& a, const Env& env);

Effects apply(StoreState& s, const act::SetActiveView& a, const Env& env);
Effects apply(StoreState& s, const act::SetActiveHelpTopic& a, const Env& env);
Effects apply(StoreState& s, const act::SetLocale& a, const Env& env);
Effects apply(StoreState& s, const act::SetSidebarVisible& a, const Env& env);
Effects apply(StoreState& s, const act::SetPreviewOpen& a, const Env& env);
Effects apply(StoreState& s, const act::SetBottomPanelOpen& a, const Env& env);
Effects apply(StoreState& s, const act::OpenDialog& a, const Env& env);
Effects apply(StoreState& s, const act::CloseDialog& a, const Env& env);
Effects apply(StoreState& s, const act::ResetLayout& a, const Env& env);
Effects apply(StoreState& s, const act::FirstWindowShown& a, const Env& env);
Effects apply(StoreState& s, const act::SetResultsChart& a, const Env& env);
Effects apply(StoreState& s, const act::ChooseTheme& a, const Env& env);
Effects apply(StoreState& s, const act::ShowStoredTheme& a, const Env& env);
Effects apply(StoreState& s, const act::SetSystemAppearance& a, const Env& env);
Effects apply(StoreState& s, const act::PostStatus& a, const Env& env);
Effects apply(StoreState& s, const act::SetStoreNotice& a, const Env& env);

}  // namespace zelkora::store_rules
