// The setup dialog's GTK view. Every rule lives in SetupModel; the view forwards what the
// viewer does and shows what the model answers (the always-on-top box, the slider labels).
#include "app/SetupDialog.h"

#include "core/Log.h"

#include <SDL.h>
#include <gtk/gtk.h>

#include <cmath>

namespace {

// The widgets the handlers update, and the model they drive.
struct DialogView {
    // Not owned: the model and this struct both live in runSetupDialog's frame, and every handler
    // is given this struct's address, so neither may go before the dialog is destroyed.
    SetupModel* model = nullptr;
    GtkWidget* dialog = nullptr;
    GtkWidget* resolution = nullptr;
    GtkWidget* fullscreen = nullptr;
    GtkWidget* alwaysOnTop = nullptr;
    GtkWidget* vsync = nullptr;
    GtkWidget* samples = nullptr;
    GtkWidget* samplesValue = nullptr;
    GtkWidget* anisotropy = nullptr;
    GtkWidget* anisotropyValue = nullptr;
};

// Right-aligned, so the texts in column 0 end flush against their controls.
GtkWidget* rowLabel(const char* text)
{
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), 1.0f);
    return label;
}

// Called at build and after every full-screen toggle, since setFullscreen can clear and disable
// always-on-top. Once onAlwaysOnTop is connected, a change of state here re-enters it with the
// value the model already holds, which changes nothing.
void showAlwaysOnTop(DialogView& view)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(view.alwaysOnTop), view.model->alwaysOnTop);
    gtk_widget_set_sensitive(view.alwaysOnTop, view.model->alwaysOnTopEnabled);
}

// A slider of the level table with its "Nx" label beside it; disabled sliders still show 1x.
GtkWidget* levelSlider(GtkWidget*& valueLabel, bool enabled)
{
    // The slider holds a position 0 to 4 into SetupModel::levels, not the level itself; its own
    // value display is off because the label beside it shows the level.
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, SetupModel::levelCount - 1, 1);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_range_set_increments(GTK_RANGE(scale), 1, 1);
    gtk_range_set_round_digits(GTK_RANGE(scale), 0);
    for (int32_t i = 0; i < SetupModel::levelCount; ++i)
        gtk_scale_add_mark(GTK_SCALE(scale), i, GTK_POS_BOTTOM, nullptr);
    gtk_widget_set_size_request(scale, 110, -1);
    gtk_widget_set_sensitive(scale, enabled);
    // Starts at position 0's label, "1x", matching the model's starting positions.
    valueLabel = gtk_label_new(SetupModel::levelLabel(0).c_str());
    gtk_label_set_width_chars(GTK_LABEL(valueLabel), 3);
    gtk_label_set_xalign(GTK_LABEL(valueLabel), 0.0f);
    return scale;
}

void onResolution(GtkComboBox* combo, DialogView* view)
{
    // With no active row GTK answers -1, which select keeps as no selection.
    view->model->select(gtk_combo_box_get_active(combo));
}

void onFullscreen(GtkToggleButton* box, DialogView* view)
{
    // Model first, then the view reads back both always-on-top flags the change may have altered.
    view->model->setFullscreen(gtk_toggle_button_get_active(box));
    showAlwaysOnTop(*view);
}

void onAlwaysOnTop(GtkToggleButton* box, DialogView* view)
{
    view->model->setAlwaysOnTop(gtk_toggle_button_get_active(box));
}

void onVsync(GtkToggleButton* box, DialogView* view)
{
    view->model->setVsync(gtk_toggle_button_get_active(box));
}

void onSlider(GtkRange* range, DialogView* view)
{
    // One handler serves both sliders; the emitting widget tells which.
    const bool samples = GTK_WIDGET(range) == view->samples;
    // Rounded to the nearest position, e.g. 2.6 becomes 3.
    const int32_t position = static_cast<int32_t>(std::lround(gtk_range_get_value(range)));
    if (samples)
        view->model->moveSamples(position);
    else
        view->model->moveAnisotropy(position);
    // The label shows the position the model kept after clamping, e.g. position 3 holds level 8
    // and reads "8x".
    const int32_t held = samples ? view->model->samplesPosition : view->model->anisotropyPosition;
    gtk_label_set_text(GTK_LABEL(samples ? view->samplesValue : view->anisotropyValue),
                       SetupModel::levelLabel(held).c_str());
}

// Enter runs from wherever the focus is (an open resolution list takes its own keys first);
// Escape cancels. The window has no close button: these and the two buttons end it.
gboolean onKey(GtkWidget*, GdkEventKey* event, DialogView* view)
{
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        gtk_dialog_response(GTK_DIALOG(view->dialog), GTK_RESPONSE_OK);
        return TRUE;
    case GDK_KEY_Escape:
        gtk_dialog_response(GTK_DIALOG(view->dialog), GTK_RESPONSE_CANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

// Builds the widgets into view and answers the dialog unshown; the handlers are connected last, so
// setting each control's starting state does not reach the model.
GtkWidget* buildDialog(DialogView& view, const std::string& title, const std::string& picturePath)
{
    SetupModel& model = *view.model;
    GtkWidget* dialog = gtk_dialog_new();
    view.dialog = dialog;
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_container_set_border_width(GTK_CONTAINER(dialog), 6);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GError* error = nullptr;
    // A picture that cannot be loaded is logged and left out; the rest of the dialog is built the
    // same.
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(picturePath.c_str(), &error);
    if (picture) {
        GtkWidget* image = gtk_image_new_from_pixbuf(picture);
        gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
        gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
        g_object_unref(picture);
    } else {
        // Falls back to the path when no error was set.
        Log::instance()->printf("Setup picture not shown: %s", error ? error->message : picturePath.c_str());
        g_clear_error(&error);
    }

    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);

    view.resolution = gtk_combo_box_text_new();
    // Entries go in the model's order, so a combo index is an entry index, which onResolution
    // relies on.
    for (int32_t i = 0; i < static_cast<int32_t>(model.entries.size()); ++i)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(view.resolution), model.entryLabel(i).c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(view.resolution), model.selected);

    view.fullscreen = gtk_check_button_new();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(view.fullscreen), model.fullscreen);
    view.alwaysOnTop = gtk_check_button_new();
    // With a full-screen preset the box starts disabled, keeping whatever the preset said.
    showAlwaysOnTop(view);
    view.vsync = gtk_check_button_new();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(view.vsync), model.vsync);
    // Sliders start disabled when the preset asks for 1 sample or 0 anisotropy, as the model's
    // constructor sets.
    view.samples = levelSlider(view.samplesValue, model.samplesEnabled);
    view.anisotropy = levelSlider(view.anisotropyValue, model.anisotropyEnabled);

    // One row per control: its text in column 0; a control with a value label fills column 1 and
    // leaves column 2 to the label, while the rest span columns 1 and 2 at their natural width.
    const struct {
        const char* label;
        GtkWidget* control;
        GtkWidget* value;
    } rows[] = {
        {"Resolution:", view.resolution, nullptr},
        {"Fullscreen:", view.fullscreen, nullptr},
        {"Always on top:", view.alwaysOnTop, nullptr},
        {"Vertical sync:", view.vsync, nullptr},
        {"Multisampling:", view.samples, view.samplesValue},
        {"Anisotropic:", view.anisotropy, view.anisotropyValue},
    };
    int top = 0;
    for (const auto& r : rows) {
        gtk_grid_attach(GTK_GRID(grid), rowLabel(r.label), 0, top, 1, 1);
        gtk_widget_set_halign(r.control, r.value ? GTK_ALIGN_FILL : GTK_ALIGN_START);
        gtk_grid_attach(GTK_GRID(grid), r.control, 1, top, r.value ? 1 : 2, 1);
        if (r.value)
            gtk_grid_attach(GTK_GRID(grid), r.value, 2, top, 1, 1);
        ++top;
    }
    gtk_box_pack_start(GTK_BOX(row), grid, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);

    gtk_dialog_add_button(GTK_DIALOG(dialog), "Run", GTK_RESPONSE_OK);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    // Connected only now that every starting state is set; &view stays valid while gtk_dialog_run
    // runs, as view outlives the dialog in runSetupDialog.
    g_signal_connect(view.resolution, "changed", G_CALLBACK(onResolution), &view);
    g_signal_connect(view.fullscreen, "toggled", G_CALLBACK(onFullscreen), &view);
    g_signal_connect(view.alwaysOnTop, "toggled", G_CALLBACK(onAlwaysOnTop), &view);
    g_signal_connect(view.vsync, "toggled", G_CALLBACK(onVsync), &view);
    g_signal_connect(view.samples, "value-changed", G_CALLBACK(onSlider), &view);
    g_signal_connect(view.anisotropy, "value-changed", G_CALLBACK(onSlider), &view);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(onKey), &view);
    // The list has the focus first: the arrow keys choose a resolution, Enter runs.
    gtk_widget_grab_focus(view.resolution);
    return dialog;
}

} // namespace

bool startDialogToolkit()
{
    // -1 untried, 0 failed, 1 opened: GTK is tried once and every later call answers that first
    // result.
    static int started = -1;
    if (started < 0) {
        // Must come before gtk_init_check to keep GTK from setting the process locale.
        gtk_disable_setlocale();
        started = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return started == 1;
}

std::vector<SetupModel::Mode> displayModes()
{
    std::vector<SetupModel::Mode> modes;
    // Video is brought up only for the query and shut down again before returning; a failed start
    // answers an empty list.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::instance()->printf("No display modes: %s", SDL_GetError());
        return modes;
    }
    // Display 0 only; a negative count from an error runs no loop and leaves the list empty.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back({mode.w, mode.h, static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format))});
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return modes;
}

SetupOutcome runSetupDialog(ApplicationSettings& settings, const std::vector<SetupModel::Mode>& modes,
                            const std::string& picturePath)
{
    if (!startDialogToolkit())
        return SetupOutcome::Unavailable;
    SetupModel model(settings);
    model.setModes(modes);
    DialogView view;
    view.model = &model;
    GtkWidget* dialog = buildDialog(view, settings.title, picturePath);
    gtk_widget_show_all(dialog);
    // Blocks in GTK's own loop; any response but OK, including one from a destroyed dialog, counts
    // as Cancel below.
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Let the window go before the demo's own opens.
    while (gtk_events_pending())
        gtk_main_iteration();
    if (response != GTK_RESPONSE_OK)
        return SetupOutcome::Cancel;
    // Only Run writes the settings, after the dialog is gone.
    model.run(settings);
    return SetupOutcome::Run;
}
