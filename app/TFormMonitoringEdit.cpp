/*
 * Decides which dialog a passage needs and carries the result back into the caller's node. A node
 * without a code first gets a place chosen, and the type of that place then decides between the
 * vehicle and the person dialog; a stored node goes by its own type. The node takes over the
 * place's data before the second dialog runs, so a cancel there leaves that data in it.
 */
#include "app/TFormMonitoringEdit.h"

#include "app/TFormMain.h"
#include "app/TFormMonitoringCar.h"
#include "app/TFormMonitoringPerson.h"
#include "app/TFormMonitoringPersonParentSelect.h"
#include "core/TModalRunner.h"
#include "core/tarnStr.h"
#include "platform/TMessageSink.h"

bool Edit_Passage_Person(TMainClass& Main, TFormMain* Form_Main, TPersoneller::TPersonel* Node, int64_t& Parent_Code)
{
    if (!Node)
        return false;
    uint8_t kind = Node->Group_Type;
    if (Node->Code < 1) {
        TFormMonitoringPersonParentSelect choice(Main, Form_Main);
        choice.Fill_Tree(Parent_Code);
        if (TModalRunner::Execute(choice) != QDialog::Accepted || !choice.Chosen_Node())
            return false;
        // the chosen node is the dialog's: what the node needs is copied before it goes
        const TPersoneller::TPersonel& place = *choice.Chosen_Node();
        // Handed back at once, so the choice is remembered even if the next dialog is cancelled.
        Parent_Code = place.Code;
        if (place.Group_Type == TPersoneller::gtOrganizasyon) {
            // an organisation is the organisation of what it holds
            Node->Code_Parent_Organizasyon = place.Code;
            Node->Organizasyon_Text = tarnStr::Trim(place.Display_Name);
        } else {
            Node->Code_Parent_Organizasyon = place.Code_Parent_Organizasyon;
            Node->Organizasyon_Text = place.Organizasyon_Text;
        }
        Node->Code_Parent = place.Code;
        Node->Cars.Assign(place.Cars);
        if (place.Group_Type == TPersoneller::gtVehicleGroup) {
            // Set_Group appends one more vehicle, so a group already at Max_Cars is refused before
            // its dialog opens.
            if (Node->Cars.Count() >= TPersoneller::Max_Cars) {
                TMessageSink::Current().Message(Form_Main, QStringLiteral("Araç grubunun kapasitesi dolmuş!"),
                                                QStringLiteral("Uyarı"), MB_OK | MB_ICONWARNING);
                return false;
            }
            // from here on the node is the vehicle group itself
            Node->Code = place.Code;
            Node->Display_Name = place.Display_Name;
        }
        kind = place.Group_Type;
    }
    if (kind == TPersoneller::gtVehicleGroup) {
        TFormMonitoringCar dlg(Main, Form_Main, Form_Main);
        dlg.Set_Group(Node);
        if (TModalRunner::Execute(dlg) != QDialog::Accepted)
            return false;
    } else {
        TFormMonitoringPerson dlg(Main, Form_Main, Form_Main);
        dlg.Set_Node(Node);
        if (TModalRunner::Execute(dlg) != QDialog::Accepted)
            return false;
    }
    // For a new person kind is still the type of the place, so a folder or organisation has to
    // become gtPerson here; only a vehicle group keeps its type.
    Node->Group_Type = kind == TPersoneller::gtVehicleGroup ? TPersoneller::gtVehicleGroup : TPersoneller::gtPerson;
    return true;
}
